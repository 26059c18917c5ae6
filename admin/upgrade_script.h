#pragma once

#include <QString>
#include <QStringList>

class Connection;

// Running an upgrade script on the shared connection: the file read as UTF-8 when it is valid UTF-8
// and as GBK otherwise, the statements run one after another in the order written with a time
// limit each, stopping at the first failure. No transaction of our own: what ran before a failure
// stays done. A transaction the script begins itself and leaves open (a failure inside it, or no
// commit) is rolled back at the end, so the shared connection is not left inside it. Each line keeps
// its end, so a "--" comment ends at its line.
class UpgradeScript {
public:
    static constexpr int TimeoutSeconds = 30;

    // The text of the file, its line ends as written; DbError when it cannot be read.
    static QString readFile(const QString& path);

    // The batch: the script's lines in order, each followed by one line end (CR LF, LF and CR all
    // count as line ends).
    static QString batch(const QString& script);
    // The statements of the batch that hold more than comments and blanks, as the engine splits them.
    static QStringList statements(Connection& connection, const QString& script);

    struct Result {
        bool ok = true;
        int statementsDone = 0;
        QString error;     // the engine's message of the failing statement
    };
    // Runs the script; a statement still running after timeoutSeconds is abandoned and fails.
    static Result run(Connection& connection, const QString& script, int timeoutSeconds = TimeoutSeconds);

    // "成功执行升级语句，不需要再执行此文件的内容", a line break, "请关闭本窗口".
    static QString successText();
    // "执行SQL异常".
    static QString failureText();
    // The run's error when the script succeeded but left its own transaction open (rolled back).
    static QString unfinishedTransactionText();
    // Added below the failing statement's message when its transaction was rolled back.
    static QString rolledBackText();
};
