#pragma once

#include "core/edit_mode_rules.h"
#include "platform/data_set.h"

#include <QList>
#include <QString>
#include <QStringList>

class DataModule;

// The rules of user management on QryUser ("select * from Pub_User"): the modes, the save checks
// in their order, the protection of the built-in "Admin" and the refusals while a user is being
// added or edited. The window reads its controls and shows what these return; orvane-cli runs the
// same rules.
class UserRules {
public:
    // The statement and the fixed field list of QryUser: every column of Pub_User.
    static QString selectSql();
    static QList<FieldDecl> fieldList();
    // The nine rights, in the order of their check boxes (first row, then second).
    static const QStringList& rightColumns();
    // The built-in administrator: exactly "Admin", letter case included.
    static bool isBuiltIn(const QString& userCode);
    // The window title, followed by "--增加" or "--修改".
    static QString caption(int mode);

    // users: QryUser (opened by open() when it is not open yet).
    UserRules(DataSet& users, DataModule& module);

    DataSet& users() const { return m_users; }
    const EditModeRules& editMode() const { return m_mode; }
    int mode() const { return m_mode.mode(); }
    void setMode(int mode) { m_mode.setMode(mode); }

    // FormShow: opens QryUser when it is not open and sets browse mode.
    void open();

    // TB_Add: false (nothing done) while adding or editing; otherwise mode 1 and a new row whose
    // columns, rights included, stay NULL until set.
    bool add();
    // TB_Edit: false while adding or editing or when there is no user; otherwise mode 2 and the row in
    // edit state.
    bool edit();
    // While editing, the code and name of "Admin" may not change; anything else may.
    bool codeAndNameEditable() const;

    enum class SaveVerdict { NotPending, NoCode, NoName, CodeExists, Save };
    // TB_Save's checks on the texts of the code and name boxes. NotPending has set browse mode; the
    // refusals leave the row pending. Save: write the controls into the row and call post().
    SaveVerdict checkSave(const QString& code, const QString& name);
    static QString verdictText(SaveVerdict verdict);
    // Writes the pending row to Pub_User and sets browse mode; DbError leaves it pending.
    void post();

    // TB_Cancel: drops what is pending, browse mode.
    void cancel();

    enum class DeleteVerdict { Nothing, BuiltIn, Ask };
    // TB_Delete before its question: Nothing with no user, BuiltIn for "Admin" (refused before any
    // question), otherwise Ask.
    DeleteVerdict checkDelete() const;
    static QString builtInRefusal();      // "系统内置账号不能删除"
    static QString deleteQuestion();      // "确实要删除当前数据吗？"
    // Deletes the current user (while adding, drops the new row) and sets browse mode. A failure
    // cancels what is pending, keeps the mode and returns its text for the error box; empty on success.
    QString remove();
    // The error's text trimmed, then "  ;删除数据失败...".
    static QString deleteFailureText(const QString& error);

    // GotoRecord ('F', 'P', 'N', 'L'): the refusal while adding or editing, otherwise empty after the move.
    QString gotoRecord(char where);

private:
    DataSet& m_users;
    DataModule& m_module;
    EditModeRules m_mode;
};
