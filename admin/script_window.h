#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The upgrade script window (TfrmExcuteSQL): kept for the whole run, so a script loaded and not run,
// or one that failed, is still there at the next opening. "选择文件" loads a file into the box,
// "开始执行" runs the box on the shared connection.
class ScriptWindow : public QDialog {
    Q_OBJECT
public:
    explicit ScriptWindow(QWidget* parent = nullptr);

    QPlainTextEdit* script() const { return MemoSQL; }
    // Shows the window modally, centred on its owner.
    void showModally();

    void Button2Click();   // "选择文件"
    void Button1Click();   // "开始执行"

private:
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPlainTextEdit* MemoSQL = nullptr;
};
