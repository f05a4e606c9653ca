#include "tools/vastro-data/VastroData.h"

#include "platform/db/Database.h"
#include "platform/db/SegnoRiparazione.h"
#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/ComandoPost.h"
#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "shared/records/RecordType.h"
#include "tools/vastro-data/Company.h"
#include "tools/vastro-data/RecordLines.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringConverter>
#include <QTextStream>
#include <QLatin1String>

#include <cstdio>

namespace cellarix::tools {

namespace {

QString qs(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// types: NAME, host file number (or "-"), length.
int types(const QStringList&, QTextStream& out, QTextStream&)
{
    for (const rec::RecordType* type : rec::allRecordTypes()) {
        out << qs(type->name) << '\t'
            << (type->fileNumber < 0 ? u"-"_qs : QString::number(type->fileNumber)) << '\t'
            << type->length << '\n';
    }
    return ExitOk;
}

// fields TYPE: OFFSET, WIDTH, NAME of each named field (an array in one line), then the length.
int fields(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const rec::RecordType* type = rec::findRecordType(args.at(0));
    if (!type) {
        err << "vastro-data: unknown record type " << args.at(0) << '\n';
        return ExitUsage;
    }
    for (const rec::FieldDesc& f : type->fields)
        if (f.isNamed())
            out << f.offset << '\t' << f.width << '\t' << qs(f.name) << '\n';
    out << "length\t" << type->length << '\n';
    return ExitOk;
}

// init-company ROOT CODE: a new company under ROOT, then the line that points the programs at it.
int initCompanyCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    CompanyFolders folders;
    QString error;
    if (!initCompany(args.at(0), args.at(1), folders, error)) {
        err << "vastro-data: " << error << '\n';
        return ExitFailed;
    }
    out << "CELLARIX_WINDIR=" << folders.windows << '\n';
    return ExitOk;
}

// The session of the commands that work on the configuration's company.
constexpr qintptr kSession = 0x56444154;

class CompanySession {
public:
    explicit CompanySession(QTextStream& err)
    {
        // As every program does at start-up, before any lookup.
        CartellaWindows = DirWindows();
        started_ = host::VBInit(kSession) != 0;
        if (started_)
            return;
        const QString database = PercorsoDbVuoti();
        const QString folder = database.left(database.lastIndexOf(u'\\'));
        const QString configuration = win::windowsDir() + QStringLiteral("/VASTRO.INI");
        const QString why = host::SpGetGuasto().testo;
        if (isConfigError(database))
            err << "vastro-data: " << database << '\n';
        else if (folder.trimmed().isEmpty())
            err << "vastro-data: no company archive folder configured from " << configuration << '\n';
        else
            err << "vastro-data: the company's record store cannot be opened: "
                << host::FileArchivio(win::resolvePath(folder)) << " (configuration " << configuration
                << "): " << why << '\n';
    }
    ~CompanySession()
    {
        if (started_)
            host::VBEnd(kSession);
    }
    CompanySession(const CompanySession&) = delete;
    CompanySession& operator=(const CompanySession&) = delete;

    bool started() const { return started_; }

private:
    bool started_ = false;
};

// load FILE: the records of a JSON-lines file ("-" = standard input) added in one transaction.
int load(const QStringList& args, QTextStream&, QTextStream& err)
{
    QFile file;
    bool opened;
    if (args.at(0) == QLatin1String("-")) {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else {
        file.setFileName(args.at(0));
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        err << "vastro-data: cannot read " << args.at(0) << ": " << file.errorString() << '\n';
        return ExitFailed;
    }
    const QByteArray text = file.readAll();
    CompanySession session(err);
    if (!session.started())
        return ExitFailed;
    const LoadOutcome outcome = loadRecordLines(kSession, text);
    if (outcome.ok())
        return ExitOk;
    if (outcome.line > 0)
        err << "line " << outcome.line << ": " << outcome.reason << '\n';
    else
        err << "vastro-data: " << outcome.reason << '\n';
    return ExitFailed;
}

// dump FILENO [--key K] [--prefix P]: the records in key order, one JSON line each.
int dump(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QLatin1String usageLine("usage: vastro-data dump FILENO [--key K] [--prefix P]\n");
    bool ok = false;
    const int file = args.at(0).toInt(&ok);
    if (!ok || file < 0 || file > 32767) {
        err << usageLine;
        return ExitUsage;
    }
    int key = 1;
    QString prefix;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            err << usageLine;
            return ExitUsage;
        }
        if (args.at(i) == QLatin1String("--key")) {
            key = args.at(i + 1).toInt(&ok);
            if (!ok || key < 1 || key > 3) {
                err << usageLine;
                return ExitUsage;
            }
        } else if (args.at(i) == QLatin1String("--prefix")) {
            prefix = args.at(i + 1);
        } else {
            err << usageLine;
            return ExitUsage;
        }
    }
    CompanySession session(err);
    if (!session.started())
        return ExitFailed;
    QString why;
    const int16_t code = scanRecords(kSession, int16_t(file), int16_t(key), prefix,
                                     [&out](const HostRecord& record) {
                                         out << QString::fromUtf8(recordLine(record)) << '\n';
                                     },
                                     &why);
    switch (code) {
    case host::ErcodeFatto: return ExitOk;
    case host::ErcodeFileSconosciuto:
        err << "vastro-data: no host file " << file << '\n';
        return ExitUsage;
    case host::ErcodeChiaveSconosciuta:
        err << "vastro-data: host file " << file << " has no key " << key << '\n';
        return ExitUsage;
    default:
        err << "vastro-data: the store failed (code " << code << "): " << why << '\n';
        return ExitFailed;
    }
}

// post [FILE]: movement rows (JSON lines of RecRMov fields; standard input when no file) checked and
// posted through the movement library, one result line per row.
int post(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QFile file;
    const bool fromStdin = args.isEmpty() || args.at(0) == QLatin1String("-");
    const bool opened = fromStdin ? file.open(stdin, QIODevice::ReadOnly)
                                  : (file.setFileName(args.at(0)), file.open(QIODevice::ReadOnly));
    if (!opened) {
        err << "vastro-data: cannot read " << (fromStdin ? QStringLiteral("-") : args.at(0)) << ": "
            << file.errorString() << '\n';
        return ExitFailed;
    }
    CompanySession session(err);
    if (!session.started())
        return ExitFailed;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    return host::runPostCommand({}, in, out, err);
}

// compact: the company's store rewritten into as few pages as its records need; refused while any
// program holds it. The store's size before and after, in bytes.
int compact(const QStringList&, QTextStream& out, QTextStream& err)
{
    // As every program does at start-up; no session is opened: the tool itself must not hold the store.
    CartellaWindows = DirWindows();
    const QString database = PercorsoDbVuoti();
    const QString folder = database.left(database.lastIndexOf(u'\\'));
    const QString store = isConfigError(database) || folder.trimmed().isEmpty()
                              ? QString()
                              : host::FileArchivio(win::resolvePath(folder));
    const qint64 before = store.isEmpty() ? 0 : QFileInfo(store).size();
    QString why;
    if (!host::CompattaArchivio(&why)) {
        err << "vastro-data: the store was not compacted: " << why << '\n';
        return ExitFailed;
    }
    out << store << '\t' << before << '\t' << QFileInfo(store).size() << '\n';
    return ExitOk;
}

// A value of a database field as JSON: text as stored, numbers as numbers, dates dd/mm/yyyy.
QString jsonValue(const QVariant& v)
{
    QJsonValue j;
    if (v.isNull() || !v.isValid())
        j = QJsonValue(QJsonValue::Null);
    else if (v.metaType().id() == QMetaType::QDateTime)
        j = v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    else if (v.metaType().id() == QMetaType::QDate)
        j = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    else if (v.metaType().id() == QMetaType::Double)
        j = v.toDouble();
    else if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong)
        j = v.toLongLong();
    else
        j = v.toString();
    const QByteArray one = QJsonDocument(QJsonArray{j}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(one.mid(1, one.size() - 2));
}

int dbFailed(const db::DbError& e, QTextStream& err)
{
    err << "vastro-data: error " << e.number() << ": " << e.description() << '\n';
    return ExitFailed;
}

// What a repair that lost records left marked: the programs store nothing in the tables it lists
// until a user chooses, and a statement run here would slip under that.
void avvisaSegno(const QString& file, QTextStream& err)
{
    const std::optional<db::SegnoRiparazione> segno = db::segnoRiparazione(file);
    if (!segno)
        return;
    QStringList tabelle;
    for (const db::TableLoss& t : segno->perdite) {
        const QString persi = t.lost < 0 ? u"an unknown number"_qs : QString::number(t.lost);
        tabelle << t.table + u" ("_qs + persi + (t.before > 0 ? u" of "_qs + QString::number(t.before) : QString()) +
                       u" records lost)"_qs;
    }
    if (!segno->illeggibile.isEmpty())
        tabelle << u"any of "_qs + segno->tabelle.join(u", "_qs) + u" (the record of a repair cannot be read: "_qs +
                       segno->illeggibile + u')';
    err << "vastro-data: warning: " << file
        << " is marked by a repair that could not bring back every record; until a user chooses at a program's "
           "start, no program stores in the tables listed: "
        << tabelle.join(u"; "_qs) << '\n';
    err.flush();
}

// db-exec FILE STATEMENT: one statement on a program's database (never created here); the number
// of records it changed.
int dbExec(const QStringList& args, QTextStream& out, QTextStream& err)
{
    try {
        avvisaSegno(args.at(0), err);
        auto database = db::Database::open(args.at(0));
        out << database->execute(args.at(1)) << '\n';
    } catch (const db::DbError& e) {
        return dbFailed(e, err);
    }
    return ExitOk;
}

// db-dump FILE TABLE: every record in the order of the table's primary index, one JSON object of
// every field by name a line.
int dbDump(const QStringList& args, QTextStream& out, QTextStream& err)
{
    try {
        auto database = db::Database::open(args.at(0));
        const QString index = database->primaryIndex(args.at(1));
        auto rs = database->openTable(args.at(1));
        if (!index.isEmpty())
            rs->setIndex(index);
        const QStringList names = rs->fieldNames();
        for (; !rs->eof(); rs->moveNext()) {
            QString line = QStringLiteral("{");
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (i > 0)
                    line += u',';
                line += jsonValue(names.at(i)) + u':' + jsonValue(rs->value(names.at(i)));
            }
            out << line << "}\n";
        }
    } catch (const db::DbError& e) {
        return dbFailed(e, err);
    }
    return ExitOk;
}

struct Command {
    QLatin1String name;
    int arguments;     // at least
    int moreArguments; // optional ones after those
    QLatin1String usage;
    int (*run)(const QStringList& args, QTextStream& out, QTextStream& err);
};

const Command commands[] = {
    {QLatin1String("types"), 0, 0, QLatin1String("types"), types},
    {QLatin1String("fields"), 1, 0, QLatin1String("fields TYPE"), fields},
    {QLatin1String("init-company"), 2, 0, QLatin1String("init-company ROOT CODE"), initCompanyCommand},
    {QLatin1String("load"), 1, 0, QLatin1String("load FILE.jsonl|-"), load},
    {QLatin1String("dump"), 1, 4, QLatin1String("dump FILENO [--key K] [--prefix P]"), dump},
    {QLatin1String("post"), 0, 1, QLatin1String("post [FILE.jsonl|-]"), post},
    {QLatin1String("compact"), 0, 0, QLatin1String("compact"), compact},
    {QLatin1String("db-exec"), 2, 0, QLatin1String("db-exec FILE \"STATEMENT\""), dbExec},
    {QLatin1String("db-dump"), 2, 0, QLatin1String("db-dump FILE TABLE"), dbDump},
};

int usage(QTextStream& err)
{
    err << "usage:\n";
    for (const Command& c : commands)
        err << "  vastro-data " << c.usage << '\n';
    return ExitUsage;
}

}  // namespace

int runVastroData(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.isEmpty())
        return usage(err);
    for (const Command& c : commands) {
        if (args.at(0) != c.name)
            continue;
        const qsizetype given = args.size() - 1;
        if (given < c.arguments || given > c.arguments + c.moreArguments) {
            err << "usage: vastro-data " << c.usage << '\n';
            return ExitUsage;
        }
        return c.run(args.mid(1), out, err);
    }
    err << "vastro-data: unknown command " << args.at(0) << '\n';
    return usage(err);
}

}  // namespace cellarix::tools
