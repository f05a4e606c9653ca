// The delivery-note printing's state and start-up: the record buffers, the line options of the
// winery's settings, the company records, the wine categories, and the record reads every part of
// the print goes through.
#include "VELMPDOC/Documenti.h"

#include "VELMPDOC/DocumentiComuni.h"
#include "platform/host/Chiavi.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

#include <QFile>

#include <cstring>

namespace cellarix::velmpdoc {

// The helpers of DocumentiComuni.h.

QByteArray vuoto(const rec::RecordType& tipo)
{
    // Each type's blank image is made once, from its fields: a caller that writes into its copy
    // gets one of its own then.
    thread_local QHash<const rec::RecordType*, QByteArray> fatti;
    // The address of the type is the key, so the type objects have to live as long as the table.
    // One table for each thread means no lock is needed.
    auto it = fatti.find(&tipo);
    if (it == fatti.end())
        it = fatti.insert(&tipo, rec::Record(tipo).image());
    return *it;
}

QString seiCifre(const QString& t)
{
    // Gives a code its stored form of six digits with leading zeros: "12" becomes "000012".
    return vb::Format(vb::ValOZero(t), u"000000");
}

QString spazi(int n)
{
    // A negative count gives an empty string, so a padding worked out as width minus length adds
    // nothing when the text is already too long.
    return QString(std::max(n, 0), QLatin1Char(' '));
}

// The list of codes must end with a null pointer, which stops the loop. Trailing blanks are cut
// from the article code alone, so the entries have to be written without them; the comparison
// minds upper and lower case.
bool speciale(const QString& codArt, const char* const* codici)
{
    QString c = codArt;
    while (c.endsWith(QLatin1Char(' ')))
        c.chop(1);
    for (; *codici; ++codici)
        if (c == QLatin1String(*codici))
            return true;
    return false;
}

// The same test on the bytes of a record, which spares decoding the code. The two must be kept
// alike, or the same article would be treated differently depending on which form the caller has.
bool codiceSpeciale(QByteArrayView codArt, const char* const* codici)
{
    while (codArt.endsWith(' '))
        codArt.chop(1);
    for (; *codici; ++codici)
        if (codArt == QByteArrayView(*codici))
            return true;
    return false;
}

Documenti::Documenti(qintptr handle) : h(handle)
{
    // The four images stand in the order AZ1 to AZ4, which LeggiDatiAzienda relies on when it
    // reads them by index. Every buffer starts as a blank image of its type because the reads take
    // its length from the buffer.
    for (int i = 0; i < 4; ++i)
        azienda[size_t(i)] = vuoto(i == 0   ? rec::RecAzienda_AZ1::type
                                   : i == 1 ? rec::RecAzienda_AZ2::type
                                   : i == 2 ? rec::RecAzienda_AZ3::type
                                            : rec::RecAzienda_AZ4::type);
    RecTBolle = vuoto(rec::RecTBolle::type);
    RecTFattu = vuoto(rec::RecTFattu::type);
    RecAnagra = vuoto(rec::RecAnagra::type);
    RecClifor = vuoto(rec::RecClifor::type);
    RecSede = vuoto(rec::RecSede::type);
    RecTPagame = vuoto(rec::RecTPagame::type);
    RecBanca = vuoto(rec::RecBanca::type);
    RecValuta = vuoto(rec::RecValuta::type);
    RecZona = vuoto(rec::RecZona::type);
    RecNazione = vuoto(rec::RecNazione::type);
    RecVettore = vuoto(rec::RecVettore::type);
    RecDeposito = vuoto(rec::RecDeposito::type);
    RecMovmag = vuoto(rec::RecMovmag::type);
    RecAngart = vuoto(rec::RecAngart::type);
    RecCodIva = vuoto(rec::RecCodIva::type);
    RecParPCG = vuoto(rec::RecParPCG::type);
    RecLingua = vuoto(rec::RecLingua::type);
    RigheModulo << QString();
}

// ---------------------------------------------------------------- start-up

QString Documenti::LeggiPosRiga(const QString& cantinaIni)
{
    // The defaults are set before the file is opened, so they hold when it can't be read or lacks
    // a key. The method returns an empty string on success and otherwise the text LeggiCantinaIni
    // gave.
    PosPezzi = 1;
    StTotLitri = QStringLiteral("NO");
    StPezzi = QStringLiteral("SI");
    StXNom = 0;
    QString illeggibile;
    const auto dati = LeggiCantinaIni(win::resolvePath(cantinaIni), illeggibile);
    if (!dati)
        return illeggibile;
    QString testo = cp1252::decode(*dati);
    testo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& riga : testo.split(QLatin1Char('\n'))) {
        // The key is the first 21 characters and the value starts at 22, with the separator
        // skipped between them: "PEZZISURIGA2SEARTCONF=NO" gives the value NO. When a key is
        // repeated, the later line replaces the value.
        const QString chiave = riga.left(21).toUpper();
        const QString valore = riga.mid(22);
        if (chiave == QLatin1String("POSIZIONEPEZZISURIGA2")) {
            try {
                PosPezzi = vb::CInt(vb::ValOZero(valore));
            } catch (const std::overflow_error&) {
                // A number too large for a 16-bit integer gives 0, not the default of 1.
                PosPezzi = 0;
            }
        } else if (chiave == QLatin1String("STAMPATOTLITRISURIGA2")) {
            StTotLitri = valore.toUpper();
        } else if (chiave == QLatin1String("PEZZISURIGA2SEARTCONF")) {
            StPezzi = valore.toUpper();
        } else if (chiave == QLatin1String("RAGGRUPPAXNOMENCLATUR") && valore.toUpper() == QLatin1String("SI")) {
            StXNom = 1;
        }
    }
    return QString();
}

// Reads a record by the key in the buffer, keeping earlier results in letti_ so that a repeated
// read needn't reach the store. It returns true when the record was found; ripetibile tells the
// caller whether the same key would give the same answer again.
bool Documenti::leggi(QByteArray& buffer, int16_t file, int16_t chiave, bool* ripetibile)
{
    if (ripetibile)
        *ripetibile = false;
    const auto leggiDalloStore = [&] {
        host::LetturaEqRec32(h, file, chiave, buffer, 0);
        return host::SpGetErcode();
    };
    const host::DefinizioneFile* def = host::definizioneFile(file);
    // Without a proof that nothing changed since, nothing read before may be used.
    const quint64 g = host::GenerazioneArchivio(h);
    // The kept results hold for one generation of the archive. Generation 0 offers no proof, so
    // the table is emptied and the read goes to the store.
    if (g == 0 || g != generazioneLetti_) {
        letti_.clear();
        generazioneLetti_ = g;
    }
    if (!def || generazioneLetti_ == 0)
        return leggiDalloStore() == 0;
    // The entry's name laid out on the stack: a read given again makes nothing.
    char spazio[8 + 256];
    // The buffer length is part of the name, after file and key number, because a hit replaces the
    // whole buffer: an image kept for one length must not be given to a buffer of another. A
    // 13-byte key makes a name of 8 + 13 = 21 bytes.
    const int32_t lunghezza = int32_t(buffer.size());
    std::memcpy(spazio, &file, 2);
    std::memcpy(spazio + 2, &chiave, 2);
    std::memcpy(spazio + 4, &lunghezza, 4);
    const QByteArray k = host::chiaveInBuffer(*def, chiave, buffer, spazio + 8, 256);
    if (k.isNull())
        return leggiDalloStore() == 0;
    QByteArray voce;
    // If the key was laid out in the stack space, the name wraps those bytes without copying and
    // is valid until this call returns. Otherwise the key lies elsewhere and is joined to the
    // 8-byte head.
    if (k.constData() == spazio + 8) {
        voce = QByteArray::fromRawData(spazio, 8 + k.size());
    } else {
        voce = QByteArray(spazio, 8);
        voce += k;
    }
    if (const auto it = letti_.constFind(voce); it != letti_.constEnd()) {
        if (ripetibile)
            *ripetibile = true;
        // A key that found nothing leaves the buffer as it was.
        if (!it->trovato)
            return false;
        buffer = it->immagine;
        return true;
    }
    const int16_t codice = leggiDalloStore();
    // At 4096 entries the whole table is dropped, which bounds its memory without tracking which
    // entries are in use.
    if (letti_.size() >= 4096)
        letti_.clear();
    // Kept by a copy of its own: the name may lie on the stack.
    if (codice == host::ErcodeChiaveInesistente) {
        letti_.insert(QByteArray(voce.constData(), voce.size()), Letto{false, {}});
        if (ripetibile)
            *ripetibile = true;
    // A stored record shorter than the buffer leaves the buffer's own bytes after it: only an
    // image filled by the record alone can be given again for the same key.
    } else if (codice == 0 && host::ImmagineCorrente(h, file).size() >= buffer.size()) {
        letti_.insert(QByteArray(voce.constData(), voce.size()), Letto{true, buffer});
        if (ripetibile)
            *ripetibile = true;
    }
    return codice == 0;
}

bool Documenti::leggiTabella(QByteArray& buffer, int16_t file, const QString& tipo, const QString& codice)
{
    // The table key is laid out in the first 14 bytes: a blank, three characters of type and ten
    // of code. The rest of the buffer needs no preparation, as a hit or a successful read fills
    // it.
    ScriviTesto(buffer, 0, 1, QStringLiteral(" "));
    ScriviTesto(buffer, 1, 3, tipo);
    ScriviTesto(buffer, 4, 10, codice);
    if (leggi(buffer, file))
        return true;
    // What a failed read leaves is never printed: another document's or record's data would.
    buffer.fill(' ');
    return false;
}

QString Documenti::LeggiDatiAzienda()
{
    static const char* const tipi[] = {"AZ1", "AZ2", "AZ3", "AZ4"};
    QString nome;
    bool tutti = true;
    // A missing record doesn't end the loop, so the others are still read and the missing one is
    // left blank. The company name is returned only if all four were found.
    for (int i = 0; i < 4; ++i) {
        QByteArray& r = azienda[size_t(i)];
        if (!leggiTabella(r, host::file::TABAZI, QLatin1String(tipi[i]), QString())) {
            tutti = false;
            continue;
        }
        if (i == 0) {
            // NUL characters in the name become blanks, and the result is written back so that the
            // record and the returned name agree.
            nome = Testo(r, 15, 40).replace(QChar(0), QLatin1Char(' '));
            ScriviTesto(r, 15, 40, nome);
        }
    }
    return tutti ? nome : QString();
}

void Documenti::InitCatForTap()
{
    categorie.clear();
    QByteArray a = vuoto(rec::RecAngart::type);
    host::LetturaFirstRec32(h, host::file::ANGART, 1, a);
    while (host::SpGetErcode() == 0) {
        // An article heads a wine category when it holds TV at 92 and CAT, in any case, at 94. The
        // scan follows key 1 and stops at the first non-zero code, the end of the file included.
        if (Testo(a, 92, 2) == QLatin1String("TV") && Testo(a, 94, 3).toUpper() == QLatin1String("CAT")) {
            // The check comes before the append, so the list holds at most NCatVin entries; one
            // category more brings the message and ends the scan with those already loaded kept.
            if (categorie.size() + 1 > NCatVin) {
                ui::beep();
                ui::messageBox(QStringLiteral("Raggiunto il numero massimo delle Categorie Vino Gestibili"), kTitolo,
                               ui::Buttons::OK, ui::Icon::Information);
                return;
            }
            // The code takes the first 13 characters and the description follows; CercaCatVino
            // splits the entry at that point, so the two must change together.
            categorie << Testo(a, 1, 13) + Testo(a, 14, 30);
        }
        host::LetturaNextRec32(h, host::file::ANGART, a, 1);
    }
}

void Documenti::PulisciOrdinamento()
{
    // The count, the selection and the sorted lists describe the same set of movements, so they
    // are cleared together.
    PMovMag = 0;
    CodDepSel.clear();
    DesCau.clear();
    TpCaus.clear();
    OrdMovMag.clear();
}

bool Documenti::LeggiDeposito()
{
    return leggiTabella(RecDeposito, host::file::TABAZI, QStringLiteral("DP "), DepLav);
}

QString Documenti::CercaCatVino(const QString& CodCat) const
{
    for (int k = 0; k < categorie.size(); ++k)
        if (categorie[k].left(13) == CodCat.left(13))
            return categorie[k].mid(13) + vb::Str(k + 1);
    return QString();
}

}  // namespace cellarix::velmpdoc
