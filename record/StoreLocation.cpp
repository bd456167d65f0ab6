/*
 * Settles where the unit records go: one function picks the location text, another splits it into
 * a file path or the parts of a server URL, and text() joins the parts again for display. Text
 * without one of the two PostgreSQL schemes counts as a file path. A URL has to pass each check in
 * turn, and the first that fails ends the parsing with its reason.
 */
#include "record/StoreLocation.h"

#include "record/RecordText.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

QString StoreLocation::text() const {
    if (!server) return path;
    // QUrl::host() gives an IPv6 address without brackets. They are put back so that its colons
    // are not confused with the one before the port: ::1 is shown as [::1]:5432.
    QString hostText = host.contains(u':') ? u'[' + host + u']' : host;
    return QStringLiteral("postgresql://%1%2:%3/%4%5")
        .arg(user.isEmpty() ? QString() : user + u'@', hostText)
        .arg(port)
        .arg(database, sslmode.isEmpty() ? QString() : QStringLiteral("?sslmode=") + sslmode);
}

// An empty option or an empty variable counts as not given, and the next choice applies. The
// result is still plain text, to be parsed.
QString ChosenStoreLocation(const QString& option) {
    if (!option.isEmpty()) return option;
    const QString env = qEnvironmentVariable("KRT6080E_DB");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/records.sqlite");
}

Result<StoreLocation> ParseStoreLocation(const QString& text) {
    StoreLocation where;
    const bool url = text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
                     text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
    // A relative path is resolved against the current folder now, so a later change of that folder
    // does not move the store.
    if (!url) {
        where.path = QFileInfo(text).absoluteFilePath();
        return where;
    }
    const auto refuse = [](const QString& why) { return Failure{why}; };
    const QString passwordHelp =
        RecordText::tr("密码不能写在数据库地址中（会出现在命令行、进程列表和日志里）：请写入 ~/.pgpass"
                       "（或 PGPASSFILE 指定的文件），或设置环境变量 PGPASSWORD，或使用服务文件"
                       "（PGSERVICEFILE）");
    // Told before anything else, so that no message repeats the address with its password.
    const QString authority = text.section(u'/', 2, 2);
    // Looks for a colon in what stands before the last @. In user:word@host:5432 that part is
    // user:word, which is refused; in host:5432 there is no @, the part is empty and the port's
    // colon does no harm.
    if (authority.section(u'@', 0, -2).contains(u':')) return refuse(passwordHelp);
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return refuse(RecordText::tr("数据库地址无效（应为 postgresql://[用户@]主机[:端口]/数据库名"
                                     "[?sslmode=...]）: %1")
                          .arg(text));
    where.server = true;
    where.user = parsed.userName();
    where.host = parsed.host();
    where.port = parsed.port(5432);
    where.database = parsed.path().mid(1);
    // The path has lost its leading slash by now: /bench gives bench, while /a/b leaves a/b and is
    // refused.
    if (where.database.isEmpty() || where.database.contains(u'/'))
        return refuse(RecordText::tr("数据库地址没有数据库名（postgresql://主机/数据库名）: %1").arg(text));
    const QUrlQuery query(parsed);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("password")) return refuse(passwordHelp);
        if (key != QLatin1String("sslmode"))
            return refuse(RecordText::tr("数据库地址的参数 %1 不可用（只可用 sslmode）").arg(key));
        static const QStringList modes = {"disable", "allow",     "prefer",
                                          "require", "verify-ca", "verify-full"};
        // The comparison is exact, so an empty value or one in capitals is refused too. When
        // sslmode is given twice, the last value holds.
        if (!modes.contains(value))
            return refuse(RecordText::tr("sslmode 的值必须是 %1 之一: \"%2\"")
                              .arg(modes.join(QStringLiteral("、")), value));
        where.sslmode = value;
    }
    return where;
}
