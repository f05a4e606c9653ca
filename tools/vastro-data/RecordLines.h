#pragma once
// Host records as JSON lines, one record per line:
//
//   {"type":"RecAngart","CodArt":"VINO001","Prezzi":[1.5,2],"_image":"20564e..."}
//
// Fields are named as in the record types; an array field takes a JSON array of its elements, from
// the first. Text is a JSON string, numbers are JSON numbers ("NaN", "Infinity" and "-Infinity" as
// strings for Single and Double). "_image" is the whole image in hex: it is laid first and the named
// fields then change what they name. Without it a record starts as a new one of its type (text
// blank, numbers 0) bearing the type's first kind tag at offset 1. A record of a type with kind
// tags must end with one of them. A record of no known layout is written as "type": null with "_file" (the host
// file number) and "_image". The host file of a typed record is its type's.
//
// Written lines hold "type", every named field in layout order (text without its trailing blanks)
// and "_image", so that reading a written line gives back the same image byte for byte.
#include "shared/records/Record.h"
#include "shared/records/RecordType.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace cellarix::tools {

struct HostRecord {
    const rec::RecordType* type = nullptr;  // null: an image that no layout matches
    int16_t file = -1;
    QByteArray image;

    // Only for a record with a type.
    rec::Record record() const { return rec::Record(*type, image); }
};

// What is wrong with a line; what() is UTF-8.
class RecordLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString reason() const { return QString::fromUtf8(what()); }
};

// The layout of a stored image: the type of that host file whose length is the image's and whose
// kind tag (at offset 1) the image carries; failing that, one of that length without kind tags.
const rec::RecordType* typeOfImage(int file, QByteArrayView image);

// Throw RecordLineError.
HostRecord recordFromJson(const QJsonObject& object);
HostRecord recordFromLine(QByteArrayView line);

// One line, UTF-8, without its line end.
QByteArray recordLine(const HostRecord& record);
QByteArray recordLine(const rec::Record& record);

// The records of JSON lines added to the store of handle h's session, all in one transaction: at the
// first bad line nothing is kept. Blank lines are skipped. The written records are left unlocked and
// the files opened here are closed again.
struct LoadOutcome {
    int records = 0;  // records stored
    int line = 0;     // the bad line (1 for the first); 0 when the store itself failed
    QString reason;   // empty when every record was stored

    bool ok() const { return reason.isEmpty(); }
};
LoadOutcome loadRecordLines(qintptr h, QByteArrayView text);

// The records of host file `file` in the order of key `key`, optionally only those whose key begins
// with `prefix`, handed one by one to `each` with their own stored images. Returns the record
// manager's code: 0 when the scan ran to its end, else the code of the failure (and in why, when
// given, the store's reason for it).
int16_t scanRecords(qintptr h, int16_t file, int16_t key, const QString& prefix,
                    const std::function<void(const HostRecord&)>& each, QString* why = nullptr);

}  // namespace cellarix::tools
