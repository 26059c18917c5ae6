/*
 * Holds the process-wide DataModule pointer and reads connection settings from section Pellacor of
 * Account.Ini to open the shared Connection. It also builds the SQL for record, login and rights
 * checks and hands out customer codes that stay unique within one object. DM_Init throws until
 * setDataModule has installed a module, and the destructor clears that pointer only when it points
 * to the object being destroyed. connection() throws until DataModuleCreate or adoptConnection has
 * supplied a connection.
 */
#include "core/data_module.h"

#include "core/data_files.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "platform/ini_file.h"
#include "platform/sql_text.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace {
DataModule* g_module = nullptr;
const QString kSection = QStringLiteral("Pellacor");
} // namespace

DataModule& DM_Init()
{
    if (!g_module)
        throw DbError(QStringLiteral("数据模块尚未创建"));
    return *g_module;
}

// Returns the module installed before. Passing nullptr uninstalls the current one.
DataModule* setDataModule(DataModule* module) { return std::exchange(g_module, module); }

DataModule::DataModule(QString iniPath) : m_iniPath(std::move(iniPath))
{
    // m_iniSearched records that the path came from the search, so a missing file is reported with
    // both searched places instead of a single path.
    if (m_iniPath.isEmpty()) {
        m_iniPath = DataFiles::accountIni();
        m_iniSearched = true;
    }
}

DataModule::~DataModule()
{
    if (g_module == this)
        g_module = nullptr;
}

QString DataModule::connectFailureText() { return QStringLiteral("数据库连接不上，请查看INI文件或网络."); }

QString DataModule::ReadConfigValue(const QString& key) const { return IniFile(m_iniPath).value(kSection, key); }

ConnectionSettings DataModule::readSettings() const
{
    const QFileInfo ini(m_iniPath);
    if (!ini.exists())
        throw DbError(m_iniSearched ? DataFiles::accountIniMissingText()
                                    : QStringLiteral("找不到配置文件 %1").arg(QDir::toNativeSeparators(m_iniPath)));
    // Existence is checked first, so a directory or an unreadable file named Account.Ini gets
    // "无法读取" rather than "找不到".
    if (!ini.isFile() || !ini.isReadable())
        throw DbError(QStringLiteral("无法读取配置文件 %1").arg(QDir::toNativeSeparators(m_iniPath)));
    ConnectionSettings s;
    // Each ReadConfigValue call opens the INI file anew, so one call here reads the file once per
    // key.
    s.password = ReadConfigValue(QStringLiteral("LogonPass"));
    s.user = ReadConfigValue(QStringLiteral("DBLogon"));
    s.database = ReadConfigValue(QStringLiteral("DataBase"));
    s.server = ReadConfigValue(QStringLiteral("ServerName"));
    const QString engine = ReadConfigValue(QStringLiteral("Engine"));
    const auto e = ConnectionSettings::parseEngine(engine);
    if (!e)
        throw DbError(QStringLiteral("配置文件中的 Engine=%1 无法识别，应为 sqlite 或 postgresql").arg(engine));
    s.engine = *e;
    // baseDir is the INI's absolute folder.
    s.baseDir = ini.absolutePath();
    return s;
}

void DataModule::DataModuleCreate()
{
    const ConnectionSettings s = readSettings();
    // The old connection is dropped before the new one opens. If open() throws, m_connection stays
    // empty and connection() throws connectFailureText(), instead of keeping the old connection.
    m_connection.reset();
    auto c = std::make_unique<Connection>(s);
    c->open();
    m_connection = std::move(c);
}

Connection& DataModule::connection()
{
    if (!m_connection)
        throw DbError(connectFailureText());
    return *m_connection;
}

void DataModule::adoptConnection(std::unique_ptr<Connection> connection) { m_connection = std::move(connection); }

QString DataModule::recordExistsSql(const QString& value, const QString& fieldName, const QString& tableName)
{
    // Only the value is escaped. The table and field names are inserted exactly as given.
    return QStringLiteral("select * from ") + tableName + QStringLiteral(" where ") + fieldName + QStringLiteral(" =") + QStringLiteral("'")
           + SqlText::escape(value) + QStringLiteral("'");
}

bool DataModule::RecordExists(const QString& value, const QString& fieldName, const QString& tableName)
{
    return connection().hasRows(recordExistsSql(value, fieldName, tableName));
}

QString DataModule::formatCustomerCode(const QString& prefix, const QDateTime& moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    // The year is padded to four digits and its third and fourth characters are taken. With prefix
    // "I", 2009-01-12 01:02:03.004 gives "I09"+"1"+"12"+"1"+"2"+"3"+"4" = "I091121234".
    const QString year = QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
    return prefix + year.mid(2, 2) + QString::number(d.month()) + QString::number(d.day()) + QString::number(t.hour())
           + QString::number(t.minute()) + QString::number(t.second()) + QString::number(t.msec());
}

namespace {
// The code of moment, stepped on by milliseconds until it is not in given; moment becomes the one used.
QString unusedCode(const QString& prefix, QDateTime& moment, QSet<QString>& given)
{
    QString code = DataModule::formatCustomerCode(prefix, moment);
    // Different moments can share a text (I0911210567 is both 2009-01-12 and 2009-11-02 10:05:06.007),
    // and fast callers ask twice within one millisecond: step on until the text is new.
    while (given.contains(code)) {
        moment = moment.addMSecs(1);
        code = DataModule::formatCustomerCode(prefix, moment);
    }
    // Every code handed out is kept, so this set grows for as long as the object lives.
    given.insert(code);
    return code;
}
} // namespace

QString DataModule::newCustomerCodeAt(const QString& prefix, QDateTime moment) { return unusedCode(prefix, moment, m_givenCodes); }

QString DataModule::NewCustomerCode(const QString& prefix)
{
    // The moment is at least one millisecond past the last code's moment. With a last code at 1000
    // ms and a clock reading 998, the new moment is 1001 even though the clock is behind.
    const qint64 now = std::max(QDateTime::currentMSecsSinceEpoch(), m_lastCodeMs + 1);
    QDateTime moment = QDateTime::fromMSecsSinceEpoch(now);
    const QString code = unusedCode(prefix, moment, m_givenCodes);
    // The moment actually used is stored, which may lie past the clock after stepping.
    m_lastCodeMs = moment.toMSecsSinceEpoch();
    return code;
}

QString DataModule::checkLoginSql(const QString& userCode, const QString& password)
{
    // An empty password matches only rows whose password is NULL or the empty text.
    if (password.isEmpty())
        return QStringLiteral("select a.UserName,a.UserCode from Pub_User a where a.UserCode='") + SqlText::escape(userCode)
               + QStringLiteral("' and (a.UserPassWord is null or a.UserPassWord='') ");
    return QStringLiteral("select a.UserName,a.UserCode from Pub_User a where a.UserCode='") + SqlText::escape(userCode)
           + QStringLiteral("' and a.UserPassWord='") + SqlText::escape(password) + QStringLiteral("' ");
}

bool DataModule::CheckLogin(const QString& userCode, const QString& password, QString* userName)
{
    Cursor q = connection().query(checkLoginSql(userCode, password));
    const bool found = q.next();
    if (userName)
        *userName = found ? q.value(0).toString() : QString();
    if (found)
        CurrentUserCode = q.value(1).toString();
    return found;
}

QString DataModule::userRowSql(const QString& userCode)
{
    return QStringLiteral("select * from Pub_User where UserCode='") + SqlText::escape(userCode) + QStringLiteral("' ");
}

// Reads the whole row for one column. userRights does one read for several columns.
bool DataModule::userRight(const QString& column) { return userRights({column}).value(column); }

QHash<QString, bool> DataModule::userRights(const QStringList& columns)
{
    DataSet user(connection());
    user.setSql(userRowSql(CurrentUserCode));
    user.open();
    QHash<QString, bool> rights;
    for (const QString& c : columns)
        rights.insert(c, !user.isEmpty() && user.asBool(c));
    return rights;
}
