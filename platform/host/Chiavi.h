#pragma once
// The host files the suite opens and the keys of each, in one table. A key is a byte string built
// from fields of the 8-bit record image, so that the order of keys is the order of their bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>

namespace cellarix::host {

struct Segmento {
    int offset;
    int larghezza;
};

struct DefinizioneChiave {
    int16_t numero;
    // Several record kinds share a file and some have longer keys: the definition applies to the
    // records whose character at offset 1 equals tipo (0 = every record not taken by an earlier one).
    char tipo;
    QList<Segmento> segmenti;
};

struct DefinizioneFile {
    int16_t numero;
    const char* nome;
    QList<DefinizioneChiave> chiavi;
};

// Every host file number a program of the suite opens, in ascending order.
const QList<DefinizioneFile>& fileConosciuti();
const DefinizioneFile* definizioneFile(int16_t file);

// Whether key number n is defined for the file.
bool haChiave(const DefinizioneFile& def, int16_t n);

// Key n of a record image. Bytes beyond the image count as blanks, so a caller's shorter image of a
// longer record still gives its key. A null QByteArray when n is not a key of the file.
QByteArray chiave(const DefinizioneFile& def, int16_t n, QByteArrayView immagine);

// The same key laid into buffer when it fits its spazio bytes, as a QByteArray that only refers to
// it: for a look-up that keeps nothing of it, without an allocation. Else as chiave() gives it.
QByteArray chiaveInBuffer(const DefinizioneFile& def, int16_t n, QByteArrayView immagine, char* buffer,
                          qsizetype spazio);

// Where key n of a record image ends: the byte after its last field (0 when n is not a key).
int fineChiave(const DefinizioneFile& def, int16_t n, QByteArrayView immagine);

// Where the bytes a scan's position is made of end (key n, key 1 and the kind at offset 1 that
// chooses their definitions, all from offset 0 on): images of one length equal up to there stand at
// the same place of key n's order.
int finePosizione(const DefinizioneFile& def, int16_t n, QByteArrayView immagine);

// The keys of a stored record: [0] key 1, [1] key 2, [2] key 3 (null when the file has no such key).
struct ChiaviRecord {
    QByteArray k[3];
};
ChiaviRecord chiaviRecord(const DefinizioneFile& def, QByteArrayView immagine);
// Whether two images of a record of the file have the same keys, every one of them (a rewrite that
// leaves them so changes no index).
bool stesseChiavi(const DefinizioneFile& def, QByteArrayView a, QByteArrayView b);

// A key given as text in the layout of the record (as a caller would set it in the image, from the
// key's first field on) turned into key n; shorter text is blank-padded, longer text cut.
QByteArray chiaveDaTesto(const DefinizioneFile& def, int16_t n, QByteArrayView testo);

}  // namespace cellarix::host
