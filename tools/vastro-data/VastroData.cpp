#include "tools/vastro-data/VastroData.h"

#include "shared/records/RecordType.h"

#include <QLatin1String>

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

struct Command {
    QLatin1String name;
    int arguments;
    QLatin1String usage;
    int (*run)(const QStringList& args, QTextStream& out, QTextStream& err);
};

const Command commands[] = {
    {QLatin1String("types"), 0, QLatin1String("types"), types},
    {QLatin1String("fields"), 1, QLatin1String("fields TYPE"), fields},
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
        if (args.size() - 1 != c.arguments) {
            err << "usage: vastro-data " << c.usage << '\n';
            return ExitUsage;
        }
        return c.run(args.mid(1), out, err);
    }
    err << "vastro-data: unknown command " << args.at(0) << '\n';
    return usage(err);
}

}  // namespace cellarix::tools
