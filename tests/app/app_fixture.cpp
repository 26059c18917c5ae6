/*
 * Builds a test database, writes its Account.Ini, opens and creates the DataModule from that file
 * and installs it with setDataModule, and tears these down in reverse. Helpers write and read
 * Pub_User rows through SQL text built with sqlValue, and rewrite the ini file in place.
 */
#include "tests/app/app_fixture.h"

#include "platform/db_error.h"
#include "platform/ini_file.h"
#include "platform/sql_text.h"

#include <QFile>

// Renders a value as an SQL literal. An invalid or null value gives an unquoted NULL, a bool gives
// 1 or 0, and anything else becomes its string form escaped by SqlText::escape inside single
// quotes. For example, true gives 1 and "abc" gives 'abc'.
QString sqlValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    // Checked before toString, which would render a bool as the words true or false.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QLatin1Char('\'') + SqlText::escape(value.toString()) + QLatin1Char('\'');
}

AppFixture::AppFixture(Engine engine) : m_db(std::make_unique<TestDatabase>(engine))
{
    m_iniPath = m_db->writeIni();
    m_module = std::make_unique<DataModule>(m_iniPath);
    m_module->DataModuleCreate();
    // Installed last, after DataModuleCreate, so the installed module is already fully set up.
    m_installed = std::make_unique<Installed<DataModule>>(setDataModule, m_module.get());
}

AppFixture::~AppFixture()
{
    // Uninstalled first so that nothing reaches a destroyed module, then the module is destroyed
    // before the database it connects to.
    m_installed.reset();
    m_module.reset();
    m_db.reset();
}

void AppFixture::addUser(const QString& code, const QString& name, const QVariant& password,
                         const QVariant& editOutData, const QVariant& actionLog)
{
    connection().execute(QStringLiteral("insert into Pub_User (UserCode, UserName, UserPassWord, Edit_OutData, Action_Log) "
                                        "values (%1, %2, %3, %4, %5)")
                             .arg(sqlValue(code), sqlValue(name), sqlValue(password), sqlValue(editOutData),
                                  sqlValue(actionLog)));
}

QString AppFixture::storedPassword(const QString& code)
{
    Cursor q = connection().query(QStringLiteral("select UserPassWord from Pub_User where UserCode=%1").arg(sqlValue(code)));
    // Throwing for a missing user keeps that case apart from a stored empty password, which
    // returns an empty QString.
    if (!q.next())
        throw DbError(QStringLiteral("no user ") + code);
    return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
}

void AppFixture::rewriteIni(const QString& serverName, const QString& dataBase)
{
    IniFile old(m_iniPath);
    // Only Engine, ServerName, DataBase, DBLogon and LogonPass are written; any other key in the
    // old file is dropped.
    QString text = QStringLiteral("[Pellacor]\n");
    text += QStringLiteral("Engine=%1\n").arg(old.value(QStringLiteral("Pellacor"), QStringLiteral("Engine")));
    text += QStringLiteral("ServerName=%1\nDataBase=%2\n").arg(serverName, dataBase);
    text += QStringLiteral("DBLogon=%1\nLogonPass=%2\n")
                .arg(old.value(QStringLiteral("Pellacor"), QStringLiteral("DBLogon")),
                     old.value(QStringLiteral("Pellacor"), QStringLiteral("LogonPass")));
    QFile f(m_iniPath);
    // Truncate replaces the whole file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("cannot write ") + m_iniPath);
    f.write(text.toUtf8());
}
