/*
 * Turns host records into JSON lines and back, and moves them in and out of a record store. A line
 * is parsed, checked for repeated names and built into an image, starting from "_image" when given
 * and laying the named fields over it. Loading runs a text of such lines inside one transaction,
 * so that a refused line undoes the lines before it. Scanning reads a file in key order and hands
 * each image on with the type found for it. Refusals inside a line travel as exceptions, which the
 * loader turns into a line number and a reason.
 */
#include "tools/vastro-data/RecordLines.h"

#include "platform/host/Chiavi.h"
#include "platform/host/RecordManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QSet>

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

namespace cellarix::tools {

namespace {

// These member names are reserved: recordFromJson steps over them when it looks for fields.
const QLatin1String kType("type");
const QLatin1String kImage("_image");
const QLatin1String kFile("_file");

// Being noreturn lets callers go on as if the check had passed, and lets floatingValue end without
// a return. The text is UTF-8, as the loader expects when it reads what().
[[noreturn]] void fail(const QString& reason)
{
    throw RecordLineError(reason.toStdString());
}

QString qs(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString quoted(const QString& s)
{
    return u'"' + s + u'"';
}

// The tag is compared from offset 1, just after the first byte. The size test comes first because
// sliced may not reach past the end: a two-character tag needs an image of at least three bytes.
bool hasKind(const rec::RecordType& type, QByteArrayView image)
{
    for (std::string_view kind : type.kinds) {
        const qsizetype n = qsizetype(kind.size());
        if (image.size() >= 1 + n && image.sliced(1, n) == QByteArrayView(kind.data(), n))
            return true;
    }
    return false;
}

QByteArray imageFromHex(const QJsonValue& value)
{
    if (!value.isString())
        fail(QStringLiteral("\"_image\" must be a text of hex digits"));
    const QString hex = value.toString();
    // Checked by hand because fromHex skips characters that are not hex digits and would give a
    // shorter or shifted image without complaint. The 0x80 test must precede isxdigit, which is
    // undefined for values outside an unsigned char. An empty text passes and gives an empty
    // image.
    bool digits = hex.size() % 2 == 0;
    for (QChar c : hex)
        digits = digits && c.unicode() < 0x80 && std::isxdigit(c.unicode());
    if (!digits)
        fail(QStringLiteral("\"_image\" is not an even count of hex digits"));
    return QByteArray::fromHex(hex.toLatin1());
}

int16_t fileNumber(const QJsonValue& value)
{
    // A value that is not a number falls back to -1. The range is tested before the cast, which is
    // undefined for a double that does not fit: 7 passes, 7.5 and 40000 are refused.
    const double d = value.toDouble(-1);
    if (!value.isDouble() || d < 0 || d > std::numeric_limits<int16_t>::max() || std::trunc(d) != d)
        fail(QStringLiteral("\"_file\" must be a host file number"));
    return int16_t(d);
}

// JSON has no literal for NaN or the infinities, so they travel as the three texts that
// appendFloating writes. A value neither number nor text gives an empty string here and ends in
// the refusal.
double floatingValue(const QJsonValue& value, const QString& where)
{
    if (value.isDouble())
        return value.toDouble();
    const QString s = value.toString();
    if (s == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (s == QLatin1String("Infinity"))
        return std::numeric_limits<double>::infinity();
    if (s == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    fail(where + QStringLiteral(": number expected"));
}

// A number equal to what the image already holds leaves the image alone: the bytes that the value
// cannot tell apart (a NaN's payload, the sign of zero) stay as they were, so that a written line
// reads back byte for byte. Text needs no such care: every byte has its own character.
void setField(rec::Record& record, const rec::FieldDesc& f, const QString& name,
              const QJsonValue& value, int index)
{
    // Index 0 stands for a field that is not an array; array elements count from 1, so a message
    // names the third as "(3)".
    const QString where = qs(record.type().name) + u'.' + name
                          + (index > 0 ? QStringLiteral("(%1)").arg(index) : QString());
    QVariant next;
    switch (f.kind) {
    case rec::FieldKind::Text: {
        if (!value.isString())
            fail(where + QStringLiteral(": text expected"));
        next = value.toString();
        break;
    }
    case rec::FieldKind::Integer:
    case rec::FieldKind::Long:
        if (!value.isDouble())
            fail(where + QStringLiteral(": number expected"));
        next = value.toDouble();
        break;
    case rec::FieldKind::Single:
    case rec::FieldKind::Double: {
        const double d = floatingValue(value, where);
        const double held = record.value(name, index).toDouble();
        // NaN never equals itself, so the comparison below would miss it and the payload would be
        // overwritten.
        if (std::isnan(d) && std::isnan(held))
            return;
        // A Single is compared at float precision: 0.1 parsed as a double differs from the 0.1
        // held as a float, yet both give the same float. The FLT_MAX test keeps a finite value too
        // large for a float, such as 1e39, out of the cast, where the result would be undefined;
        // it goes on to setValue.
        if (f.kind == rec::FieldKind::Double ? d == held
                                              : (!std::isfinite(d) || std::fabs(d) <= FLT_MAX)
                                                    && float(d) == float(held))
            return;
        next = d;
        break;
    }
    }
    // What setValue throws is rethrown through fail, so that a caller meets one kind of error for
    // a bad line.
    try {
        record.setValue(name, next, index);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void appendJsonString(QByteArray& out, QStringView s)
{
    QString escaped;
    escaped.reserve(s.size() + 2);
    escaped += u'"';
    for (QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': escaped += QLatin1String("\\\""); break;
        case u'\\': escaped += QLatin1String("\\\\"); break;
        case u'\n': escaped += QLatin1String("\\n"); break;
        case u'\r': escaped += QLatin1String("\\r"); break;
        case u'\t': escaped += QLatin1String("\\t"); break;
        default:
            // Control characters (C1 included) escaped, so that a line is plain to read and to diff.
            if (u < 0x20 || (u >= 0x7F && u < 0xA0))
                escaped += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    escaped += u'"';
    out += escaped.toUtf8();
}

// The shortest text that reads back as the same number of the field's own precision.
template <class T>
void appendFloating(QByteArray& out, T value)
{
    // NaN and the infinities are taken out first because to_chars would write them as bare words,
    // which are not JSON.
    if (std::isnan(value)) {
        out += "\"NaN\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
        // 64 bytes are more than the shortest form of a float or a double needs, so the result's
        // error code is not looked at. The type of the value decides the digits: a float 0.1 is
        // written 0.1, where the same number widened to double would need many more.
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr - buffer);
    }
}

void appendValue(QByteArray& out, const rec::Record& record, const rec::FieldDesc& f, int index)
{
    const QString name = qs(f.name);
    const QVariant v = record.value(name, index);
    switch (f.kind) {
    case rec::FieldKind::Text: {
        QString s = v.toString();
        // Trailing blanks are dropped as padding, so a field of blanks is written as an empty
        // text. Leading and inner blanks stay.
        qsizetype end = s.size();
        while (end > 0 && s.at(end - 1) == u' ')
            --end;
        appendJsonString(out, QStringView(s).left(end));
        break;
    }
    case rec::FieldKind::Integer:
    case rec::FieldKind::Long: out += QByteArray::number(v.toInt()); break;
    case rec::FieldKind::Single: appendFloating(out, v.toFloat()); break;
    case rec::FieldKind::Double: appendFloating(out, v.toDouble()); break;
    }
}

// The store's reason beside its code, when it gave one.
QString withReason(const QString& text)
{
    const host::GuastoArchivio why = host::SpGetGuasto();
    return why.tipo == host::Guasto::Nessuno ? text : text + QStringLiteral(": ") + why.testo;
}

QString storeFailure(int16_t code)
{
    return withReason(QStringLiteral("the store refused the record (code %1)").arg(code));
}

}  // namespace

// Finds a type by host file, exact length and kind tag. A type whose tag matches wins at once,
// wherever it stands in the list; the first type without tags is kept as the fallback. The result
// is null when neither is found. A negative file matches nothing, since types kept in no host file
// also carry a negative number.
const rec::RecordType* typeOfImage(int file, QByteArrayView image)
{
    const rec::RecordType* withoutKind = nullptr;
    for (const rec::RecordType* type : rec::allRecordTypes()) {
        if (file < 0 || type->fileNumber != file || type->length != image.size())
            continue;
        if (type->kinds.empty()) {
            if (!withoutKind)
                withoutKind = type;
        } else if (hasKind(*type, image)) {
            return type;
        }
    }
    return withoutKind;
}

// Checks the reserved members first, then builds the image. With a null type the image is taken as
// it is. With a named type the fields are laid over the given image, or over a new record, and the
// kind tag is checked on the result. A field that disagrees with "_image" therefore wins over it.
HostRecord recordFromJson(const QJsonObject& object)
{
    if (!object.contains(kType))
        fail(QStringLiteral("no \"type\""));
    const QJsonValue typeValue = object.value(kType);
    const bool hasImage = object.contains(kImage);
    const QByteArray image = hasImage ? imageFromHex(object.value(kImage)) : QByteArray();
    const bool hasFile = object.contains(kFile);
    const int16_t file = hasFile ? fileNumber(object.value(kFile)) : int16_t(-1);

    if (typeValue.isNull()) {
        if (!hasImage || !hasFile)
            fail(QStringLiteral("a record without a type needs \"_file\" and \"_image\""));
        // Without a type nothing says where a field lies, so a field name is refused here rather
        // than ignored.
        for (auto it = object.begin(); it != object.end(); ++it)
            if (it.key() != kType && it.key() != kImage && it.key() != kFile)
                fail(QStringLiteral("a record without a type has no field ") + quoted(it.key()));
        if (image.isEmpty())
            fail(QStringLiteral("\"_image\" is empty"));
        return {nullptr, file, image};
    }
    if (!typeValue.isString())
        fail(QStringLiteral("\"type\" must be a record type's name or null"));
    const QString typeName = typeValue.toString();
    const rec::RecordType* type = rec::findRecordType(typeName);
    if (!type)
        fail(QStringLiteral("unknown record type ") + quoted(typeName));
    if (type->fileNumber < 0)
        fail(typeName + QStringLiteral(" is kept in no host file"));
    if (hasFile && file != type->fileNumber)
        fail(QStringLiteral("\"_file\" %1 is not the file of %2 (%3)")
                 .arg(file)
                 .arg(typeName)
                 .arg(type->fileNumber));
    // Tested before the record is built on the image, because the field offsets hold only for the
    // type's own length.
    if (hasImage && image.size() != type->length)
        fail(QStringLiteral("\"_image\" of %1 bytes; %2 has %3")
                 .arg(image.size())
                 .arg(typeName)
                 .arg(type->length));

    rec::Record record = hasImage ? rec::Record(*type, image) : rec::Record(*type);
    // A new record is one of its kind: some kinds keep their tag in a field without a name.
    if (!hasImage && !type->kinds.empty()) {
        // The first tag is the default. It is put in before the fields, so that a named field
        // covering those bytes can still choose another of the type's kinds. Replacing as many
        // bytes as are inserted keeps the record's length.
        const std::string_view kind = type->kinds.front();
        record.image().replace(1, qsizetype(kind.size()), kind.data(), qsizetype(kind.size()));
    }
    // QJsonObject goes through its members in the order of their names, not in that of the line,
    // so nothing here may depend on the written order.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString name = it.key();
        if (name == kType || name == kImage || name == kFile)
            continue;
        const rec::FieldDesc* f = type->field(name);
        if (!f)
            fail(typeName + QStringLiteral(" has no field ") + quoted(name));
        if (!f->isArray()) {
            if (it->isArray())
                fail(typeName + u'.' + name + QStringLiteral(": a single value expected"));
            setField(record, *f, name, *it, 0);
            continue;
        }
        // toArray gives an empty array for anything else, which is why isArray is tested as well.
        // A shorter array is accepted and leaves the rest alone: three values for a field of
        // twelve set elements 1 to 3, and 4 to 12 keep what the record held.
        const QJsonArray elements = it->toArray();
        if (!it->isArray() || elements.size() > f->count)
            fail(typeName + u'.' + name
                 + QStringLiteral(": an array of at most %1 values expected").arg(f->count));
        for (qsizetype i = 0; i < elements.size(); ++i)
            setField(record, *f, name, elements.at(i), int(i) + 1);
    }
    // Without its kind tag a record is not one of its type to any program, nor to a dump.
    if (!type->kinds.empty() && !hasKind(*type, record.image())) {
        QStringList kinds;
        for (std::string_view kind : type->kinds)
            kinds << quoted(qs(kind));
        // The message shows as many bytes as the first tag is long.
        const qsizetype width = qsizetype(type->kinds.front().size());
        fail(typeName + QStringLiteral(": kind tag at offset 1 is ")
             + quoted(QString::fromLatin1(record.image().mid(1, width)))
             + QStringLiteral(", not ") + kinds.join(QStringLiteral(" or ")));
    }
    return {type, int16_t(type->fileNumber), record.image()};
}

namespace {

// The end of the JSON string that starts at i (a quote), just past its closing quote.
qsizetype endOfString(QByteArrayView text, qsizetype i)
{
    // A backslash takes the next character with it, so an escaped quote does not end the string:
    // for "a\"b" starting at 0 the result is 6.
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

// The first member name that a JSON object (already known to be valid) gives twice; the object
// kept would silently hold only one of the two values.
QString repeatedName(QByteArrayView text)
{
    // Names count at depth 1 alone; objects nested in a value are not looked into. The scan trusts
    // the text to be valid JSON, so it must run after the parser has accepted it.
    QSet<QString> names;
    int depth = 0;
    // Tells a name from a text value. In {"a":"b","a":1} the first "a" is noted and clears the
    // flag, "b" is passed over, the comma sets the flag again and the second "a" is reported.
    bool expectName = false;
    for (qsizetype i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            const qsizetype end = endOfString(text, i);
            if (depth == 1 && expectName) {
                const QByteArrayView raw = text.sliced(i, end - i);
                const QString name = raw.contains('\\')
                    ? QJsonDocument::fromJson("[" + raw.toByteArray() + "]").array().at(0).toString()
                    : QString::fromUtf8(raw.sliced(1, raw.size() - 2));
                if (names.contains(name))
                    return name;
                names.insert(name);
                expectName = false;
            }
            i = end;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
            expectName = c == '{' && depth == 1;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectName = true;
        }
        ++i;
    }
    return QString();
}

}  // namespace

HostRecord recordFromLine(QByteArrayView line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    // The parser's offset counts from 0, the message from 1.
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("not JSON (%1 at character %2)").arg(error.errorString()).arg(error.offset + 1));
    if (!document.isObject())
        fail(QStringLiteral("not a JSON object"));
    // The test is for null, not for empty, because an empty text is itself a legal member name.
    if (const QString name = repeatedName(line); !name.isNull())
        fail(quoted(name) + QStringLiteral(" is given twice"));
    return recordFromJson(document.object());
}

// Named fields are there to be read and edited; the image at the end also carries the bytes of
// unnamed fields and the trimmed padding. To change a record by hand, edit the field and leave the
// image, since fields are applied over it.
QByteArray recordLine(const rec::Record& record)
{
    QByteArray out;
    out.reserve(record.image().size() * 4);
    out += "{\"type\":";
    appendJsonString(out, qs(record.type().name));
    for (const rec::FieldDesc& f : record.type().fields) {
        if (!f.isNamed())
            continue;
        out += ',';
        appendJsonString(out, qs(f.name));
        out += ':';
        if (!f.isArray()) {
            appendValue(out, record, f, 0);
            continue;
        }
        out += '[';
        for (int i = 1; i <= f.count; ++i) {
            if (i > 1)
                out += ',';
            appendValue(out, record, f, i);
        }
        out += ']';
    }
    out += ",\"_image\":\"" + record.image().toHex() + "\"}";
    return out;
}

QByteArray recordLine(const HostRecord& record)
{
    // A record whose type is unknown, or whose length differs from the type's, is written as file
    // and raw image, the form that recordFromJson accepts with a null type.
    if (record.type && record.image.size() == record.type->length)
        return recordLine(record.record());
    return "{\"type\":null,\"_file\":" + QByteArray::number(record.file) + ",\"_image\":\""
           + record.image.toHex() + "\"}";
}

LoadOutcome loadRecordLines(qintptr h, QByteArrayView text)
{
    LoadOutcome outcome;
    // Nothing has been opened or stored at this point, so this return needs no rollback.
    if (!host::IniziaTransazione(h)) {
        outcome.reason = withReason(QStringLiteral("the store could not begin a transaction"));
        return outcome;
    }
    // Files opened by this load, each opened at its first record and closed once after the loop.
    QList<int16_t> opened;
    int lineNumber = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        // Moved on before the line is judged, so that skipping a blank line cannot repeat it.
        // Blank lines still count, which keeps the reported number equal to the one an editor
        // shows. A last line without a newline ends at the end of the text.
        start = end + 1;
        ++lineNumber;
        if (line.trimmed().isEmpty())
            continue;
        try {
            const HostRecord record = recordFromLine(line);
            if (!opened.contains(record.file)) {
                if (host::AperturaFile(h, record.file, 0) < 0) {
                    const int16_t code = host::SpGetErcode();
                    fail(code == host::ErcodeFileSconosciuto
                             ? QStringLiteral("no host file %1").arg(record.file)
                             : storeFailure(code));
                }
                opened.append(record.file);
            }
            // A program reading it would find a key made partly of blanks it never stored.
            const host::DefinizioneFile* definition = host::definizioneFile(record.file);
            if (definition) {
                // The end of key 1 can depend on the record, so it is asked for with the image: if
                // the key ends at byte 14, an image of 10 bytes is refused.
                const int keyEnd = host::fineChiave(*definition, 1, record.image);
                if (record.image.size() < keyEnd)
                    fail(QStringLiteral("the record has %1 bytes and ends before the end of its key 1 (byte %2)")
                             .arg(record.image.size())
                             .arg(keyEnd));
            }
            // Stored unlocked: other programs are refused a locked record.
            if (host::AggiungiRecord(h, record.file, record.image) < 0) {
                // The code is read straight after the failed call, before another store call can
                // replace it.
                const int16_t code = host::SpGetErcode();
                fail(code == host::ErcodeChiaveDoppia ? QStringLiteral("duplicate key")
                                                      : storeFailure(code));
            }
            ++outcome.records;
        } catch (const std::exception& e) {
            outcome.line = lineNumber;
            outcome.reason = QString::fromUtf8(e.what());
            break;
        }
    }
    // Runs after a failed line as well, and comes before the transaction is confirmed or undone.
    for (int16_t file : std::as_const(opened))
        host::ChiusuraFile(h, file);
    if (outcome.ok() && !host::ConfermaTransazione(h)) {
        outcome.reason = withReason(QStringLiteral("the store could not keep the records"));
    }
    // A failed confirmation has just set the reason, so it arrives here too. The count goes back
    // to zero because none of the records counted so far is kept.
    if (!outcome.ok()) {
        host::AnnullaTransazione(h);
        outcome.records = 0;
    }
    return outcome;
}

// Hands over the records of one file in the order of the given key, within the prefix, and returns
// ErcodeFatto when the reading reached its end, otherwise the store's code.
int16_t scanRecords(qintptr h, int16_t file, int16_t key, const QString& prefix,
                    const std::function<void(const HostRecord&)>& each, QString* why)
{
    if (host::AperturaFile(h, file, 0) < 0)
        return host::SpGetErcode();
    // The buffer takes only its own length of a record: the whole image comes from the manager, and
    // each step goes on from the key of the record read last.
    QByteArray buffer;
    int16_t read = host::LetturaFirstRec32(h, file, key, buffer, prefix);
    while (read > 0) {
        buffer = host::ImmagineCorrente(h, file);
        each(HostRecord{typeOfImage(file, buffer), file, buffer});
        read = host::LetturaNextRec32(h, file, buffer, key, prefix);
    }
    // Code and reason are both taken before the file is closed, since closing is a store call of
    // its own and may change them.
    const int16_t code = host::SpGetErcode();
    if (why)
        *why = host::SpGetGuasto().testo;
    host::ChiusuraFile(h, file);
    // Running out of records is how a complete scan ends, so that code is reported as success;
    // another code means the scan stopped early, after some records may already have been handed
    // over.
    return code == host::ErcodeFineLettura ? host::ErcodeFatto : code;
}

}  // namespace cellarix::tools
