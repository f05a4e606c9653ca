/*
 * Loads, edits, checks and stores one customer's balance of empties, and posts the stock movements
 * that go with it. Loading keeps a copy of the position as stored, and a save compares that copy
 * with the database before writing. The rows wait in an open database transaction while the
 * movements are committed to the host files; a change file and a note bridge the gap between the
 * two commits. A later start reads such files back and completes, reports or tidies them. Row
 * lists are matched by index, so their order must hold from loading to saving.
 */
#include "VELMEMPT/Posizione.h"

#include "platform/win/FileLetto.h"
#include "shared/helpers/ControllaData.h"
#include "shared/text/VbText.h"
#include "vuoti/DbVuoti.h"
#include "vuoti/Servizi.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace cellarix::velmempt {

namespace {

// Null counts as zero. A fraction is rounded to the nearest whole number, halves away from zero:
// 2.5 gives 3 and -2.5 gives -3.
int32_t intero(const QVariant& v)
{
    return v.isNull() ? 0 : int32_t(std::lround(v.toDouble()));
}

QString testo(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Pads the code to the common width so that the hyphens line up; a code already that wide is not
// cut.
QString descrizione(const QString& codice, const QString& descr, int larghezza)
{
    return codice.leftJustified(larghezza, u' ') + u'-' + descr;
}

QString sn(bool b)
{
    return b ? QStringLiteral("S") : QStringLiteral("N");
}

// The premium amount as typed (decimal comma); nullopt when it is not a number.
std::optional<double> importo(const QString& testo)
{
    // Blank text is a valid zero, which differs from the nullopt of text that is no number. The
    // comma becomes a point before parsing, so 12,50 gives 12.5, while 1.234,50 turns into
    // 1.234.50 and is refused: a thousands separator cannot be typed together with decimals.
    QString t = testo.trimmed();
    if (t.isEmpty())
        return 0.0;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Qt's conversion also accepts words such as inf and nan, which must not reach the stored
    // amount.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

// Returns the empties in index order with their prices and a display text. The quantities are left
// for CaricaPosizione to fill in. larghezzaCodice may be null when the caller does not need the
// width.
QList<RigaVuoto> LeggiTabVuoti(db::Database& db, int* larghezzaCodice)
{
    auto rs = db.openTable(QStringLiteral("tabvuoti"));
    rs->setIndex(QStringLiteral("ind_vuoti"));
    QList<RigaVuoto> righe;
    int larghezza = 0;
    for (; !rs->eof(); rs->moveNext()) {
        RigaVuoto r;
        r.codice = testo(rs->value(QStringLiteral("codart"))).trimmed();
        r.descr = testo(rs->value(QStringLiteral("descrizione")));
        r.pzcauz = rs->value(QStringLiteral("prezzo a cauzione")).toDouble();
        r.pzvend = rs->value(QStringLiteral("prezzo di vendita")).toDouble();
        larghezza = std::max(larghezza, int(r.codice.size()));
        righe.append(r);
    }
    // A second pass, because the width is known only after the last code has been read: with CASSA
    // and FUSTO30 it is 7, and CASSA gets two spaces before its hyphen.
    for (RigaVuoto& r : righe)
        r.descr = descrizione(r.codice, r.descr, larghezza);
    if (larghezzaCodice)
        *larghezzaCodice = larghezza;
    return righe;
}

// Reads what the database holds now for the customer, with one entry of three quantities for each
// row given, in the same order. It serves loading, the check before a save and the completion of
// an interrupted one, so these compare like with like.
PosizioneSalvata LeggiPosizioneSalvata(db::Database& db, const QString& codcli, const QList<RigaVuoto>& righe)
{
    PosizioneSalvata s;
    auto cli = db.openTable(QStringLiteral("posvuoticli"));
    cli->setIndex(QStringLiteral("ind_posvuo_clienti"));
    cli->seek({codcli});
    if (!cli->noMatch()) {
        s.presente = true;
        TestataPosizione& t = s.testata;
        const QVariant data = cli->value(QStringLiteral("data ultimo reso"));
        t.dataUltimoReso = data.isNull() ? QString() : data.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        t.rifbolle1 = testo(cli->value(QStringLiteral("rifbollereso1")));
        t.rifbolle2 = testo(cli->value(QStringLiteral("rifbollereso2")));
        t.addebitoCauzioni = testo(cli->value(QStringLiteral("addebito cauzioni"))) == QLatin1String("S");
        t.contratto = testo(cli->value(QStringLiteral("Codice Contratto")));
        t.gestionePremi = testo(cli->value(QStringLiteral("Gestione Premi"))) == QLatin1String("S");
        t.stampaPremi = testo(cli->value(QStringLiteral("Stampa Premi"))) == QLatin1String("S");
        // Formatted by the same function as in ComeSalvata, so that equal amounts also compare
        // equal as text.
        t.importoPremi = servizivuoti::FormattaNumero(cli->value(QStringLiteral("Importo Premi")).toDouble());
    }
    auto vuo = db.openTable(QStringLiteral("posvuotivuo"));
    vuo->setIndex(QStringLiteral("ind_posvuo_vuoti"));
    for (const RigaVuoto& r : righe) {
        vuo->seek({codcli, r.codice});
        // Starts from zeros, so an empty with no stored row still takes its place in the list and
        // the indexes stay aligned.
        std::array<int32_t, 3> q{};
        if (!vuo->noMatch())
            q = {intero(vuo->value(QStringLiteral("vuoti in carico"))), intero(vuo->value(QStringLiteral("vuoti resi"))),
                 intero(vuo->value(QStringLiteral("progressivo resi")))};
        s.righe.append(q);
    }
    return s;
}

// Foresees what LeggiPosizioneSalvata would give back once p is written: text trimmed, amount
// normalised, customer present. It must follow the same conversions as ScriviPosizione; otherwise
// the next save from the same screen would find a difference nobody made and be turned away.
PosizioneSalvata ComeSalvata(const Posizione& p)
{
    PosizioneSalvata s;
    s.presente = true;
    TestataPosizione& t = s.testata;
    t = p.testata;
    t.rifbolle1 = t.rifbolle1.trimmed();
    t.rifbolle2 = t.rifbolle2.trimmed();
    t.contratto = t.contratto.trimmed();
    // An amount that is not a number becomes zero, as it does in ScriviPosizione.
    t.importoPremi = servizivuoti::FormattaNumero(importo(t.importoPremi).value_or(0));
    for (const RigaVuoto& r : p.righe)
        s.righe.append({r.prec, r.reso, r.totresi});
    return s;
}

// Builds the position the user edits. The copy in caricata stays as read, and SalvaPosizione later
// uses it to tell whether the stored data moved in the meantime. A customer without a stored
// header gets oggi as the date of the last return.
Posizione CaricaPosizione(db::Database& db, const QString& codcli, const QString& oggi)
{
    Posizione p;
    p.codcli = codcli;
    p.righe = LeggiTabVuoti(db, &p.larghezzaCodice);
    p.caricata = LeggiPosizioneSalvata(db, codcli, p.righe);
    p.presente = p.caricata.presente;
    if (p.presente)
        p.testata = p.caricata.testata;
    else
        p.testata.dataUltimoReso = oggi;
    for (qsizetype i = 0; i < p.righe.size(); ++i) {
        RigaVuoto& r = p.righe[i];
        const auto& [prec, reso, totresi] = p.caricata.righe[i];
        r.prec = prec;
        r.reso = reso;
        r.totale = prec - reso;
        r.totresi = totresi;
        // Kept apart from the row because AggiornaRiga needs the returns as loaded each time the
        // latest return is typed again.
        p.resiCaricati.append(reso);
    }
    return p;
}

// Applies one typed cell and keeps totale equal to prec minus reso. The running total totresi
// takes no part in that balance, so its case leaves totale alone.
void AggiornaRiga(RigaVuoto& riga, Colonna colonna, int32_t valore, int32_t resiCaricati)
{
    switch (colonna) {
    case Colonna::Prec:
        riga.prec = valore;
        riga.totale = riga.prec - riga.reso;
        break;
    case Colonna::Reso:
        riga.reso = valore;
        riga.totale = riga.prec - riga.reso;
        break;
    case Colonna::Totresi:
        riga.totresi = valore;
        break;
    case Colonna::Ultreso:
        riga.ultreso = valore;
        // Counted from the loaded returns and not from the current ones, so that a correction
        // replaces the earlier figure: with 5 loaded, typing 3 gives 8, and changing it to 4 gives
        // 9, not 12.
        riga.reso = resiCaricati + valore;
        riga.totale = riga.prec - riga.reso;
        break;
    }
}

std::array<double, 8> ValoriPosizione(const QList<RigaVuoto>& righe)
{
    std::array<double, 8> t{};
    for (const RigaVuoto& r : righe) {
        const int32_t q[4] = {r.prec, r.ultreso, r.reso, r.totale};
        for (int i = 0; i < 4; ++i) {
            // Rounded after each addition, so that binary fractions do not pile up over many rows.
            t[i] = servizivuoti::Arrotonda(t[i] + q[i] * r.pzcauz);
            t[4 + i] = servizivuoti::Arrotonda(t[4 + i] + q[i] * r.pzvend);
        }
    }
    return t;
}

std::array<QString, 8> TestiValoriPosizione(const QList<RigaVuoto>& righe)
{
    std::array<QString, 8> testi;
    const auto valori = ValoriPosizione(righe);
    for (size_t i = 0; i < valori.size(); ++i)
        testi[i] = vb::TestoRegionale(valori[i]);
    return testi;
}

// Turns the text of a quantity cell into a number. Blank gives 0, and nullopt means that the text
// must be refused.
std::optional<int32_t> ValoreCella(const QString& testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return 0;
    // At most seven characters, sign included: -999999 to 9999999 pass, while a seven-digit
    // negative, a plus sign or a decimal does not. The range fits an int32_t, so the conversion
    // below cannot overflow.
    static const QRegularExpression forma(QStringLiteral("^-?\\d{1,6}$|^\\d{7}$"));
    if (!forma.match(t).hasMatch())
        return std::nullopt;
    return t.toInt();
}

// Returns the message of the first rule broken, or an empty string when the header can be saved.
// SalvaPosizione calls it before anything else, which is why the writing code can fall back on
// zero for an unreadable amount. Lengths are measured after trimming, since the trimmed text is
// what gets stored.
QString ControllaTestata(const TestataPosizione& t)
{
    if (!ControllaData(t.dataUltimoReso))
        return QStringLiteral("Data ultimo reso errata");
    if (!importo(t.importoPremi))
        return QStringLiteral("Importo dei premi non valido: ") + t.importoPremi.trimmed();
    if (t.contratto.trimmed().size() > 15)
        return QStringLiteral("Codice contratto troppo lungo");
    if (t.rifbolle1.trimmed().size() > 60 || t.rifbolle2.trimmed().size() > 60)
        return QStringLiteral("Note su reso troppo lunghe (massimo 60 caratteri)");
    return QString();
}

// Stores the header and each row, updating what is there and inserting what is not. Rows go in
// even when their quantities are all zero. The latest return, ultreso, has no column here, so
// callers must have worked it into the other figures beforehand.
void ScriviPosizione(db::Database& db, const Posizione& p)
{
    const TestataPosizione& t = p.testata;
    // One list serves both statements below: the columns stand in the same order in each, and the
    // customer code comes last because the UPDATE needs it in its WHERE. A column added to one
    // must be added to the other and to this list at the same place.
    const QVariantList cliente{t.rifbolle1.trimmed(),
                               t.rifbolle2.trimmed(),
                               QDate::fromString(t.dataUltimoReso, QStringLiteral("dd/MM/yyyy")),
                               sn(t.addebitoCauzioni),
                               t.contratto.trimmed(),
                               sn(t.gestionePremi),
                               sn(t.stampaPremi),
                               importo(t.importoPremi).value_or(0),
                               p.codcli};
    // The callers in this code already hold a transaction, so this one is nested in theirs, and
    // they still have a commit of their own to make.
    db.beginTrans();
    try {
        auto cli = db.openTable(QStringLiteral("posvuoticli"));
        cli->setIndex(QStringLiteral("ind_posvuo_clienti"));
        cli->seek({p.codcli});
        if (!cli->noMatch())
            db.execute(QStringLiteral("UPDATE posvuoticli SET [rifbollereso1]=?,[rifbollereso2]=?,[data ultimo reso]=?,"
                                      "[addebito cauzioni]=?,[Codice Contratto]=?,[Gestione Premi]=?,[Stampa Premi]=?,"
                                      "[Importo Premi]=? WHERE [codcli]=?"),
                       cliente);
        else
            db.execute(QStringLiteral("INSERT INTO posvuoticli ([rifbollereso1],[rifbollereso2],[data ultimo reso],"
                                      "[addebito cauzioni],[Codice Contratto],[Gestione Premi],[Stampa Premi],"
                                      "[Importo Premi],[codcli]) VALUES (?,?,?,?,?,?,?,?,?)"),
                       cliente);
        auto vuo = db.openTable(QStringLiteral("posvuotivuo"));
        vuo->setIndex(QStringLiteral("ind_posvuo_vuoti"));
        for (const RigaVuoto& r : p.righe) {
            vuo->seek({p.codcli, r.codice});
            if (vuo->noMatch())
                db.execute(QStringLiteral("INSERT INTO posvuotivuo ([vuoti in carico],[vuoti resi],[progressivo resi],"
                                          "[codcli],[codvuoto]) VALUES (?,?,?,?,?)"),
                           {r.prec, r.reso, r.totresi, p.codcli, r.codice});
            else
                db.execute(QStringLiteral("UPDATE posvuotivuo SET [vuoti in carico]=?,[vuoti resi]=?,[progressivo resi]=? "
                                          "WHERE [codcli]=? AND [codvuoto]=?"),
                           {r.prec, r.reso, r.totresi, p.codcli, r.codice});
        }
        db.commitTrans();
    } catch (...) {
        // The failure may itself have closed the database or ended the transaction; a rollback
        // then would raise a second error and hide the first, which the caller needs for its
        // message.
        if (db.isOpen() && db.transactionLevel() > 0)
            db.rollback();
        throw;
    }
}

}  // namespace cellarix::velmempt

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/FileSospeso.h"
#include "shared/host/ContatoreDocumenti.h"
#include "shared/records/Records.h"
#include "vuoti/MovimentoVuoto.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace cellarix::velmempt {

namespace {

// What the user can do when the company's data are held by another program longer than a write waits.
QString InUsoRiprovare(const host::GuastoArchivio& guasto)
{
    // Only a lock held by someone else is cured by trying again, so other faults add nothing to
    // the message.
    return guasto.tipo == host::Guasto::InUso ? QStringLiteral(" Riprovare quando l'altro programma ha terminato.")
                                              : QString();
}


// The contract's prices of empties replace the deposit prices of the rows they name.
void PrezziContratto(qintptr h, const QString& contratto, QList<RigaVuoto>& righe)
{
    // Changes the rows in place, and SalvaPosizione passes the caller's own position: the
    // contract's prices therefore stay on it even if the save is later refused.
    if (contratto.trimmed().isEmpty())
        return;
    // Contract lines are read by number, from 001 to 999, and the first one not found ends the
    // reading, so lines after a gap are not seen. If two lines name the same article, the later
    // price stands.
    for (int n = 1; n <= 999; ++n) {
        rec::Record r(rec::RecFile63::type);
        r.set(rec::RecFile63::InizioRec, QStringLiteral(" "));
        r.set(rec::RecFile63::CodContratto, contratto.trimmed());
        r.set(rec::RecFile63::RigaContratto, QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
        if (host::LetturaEqRec32(h, 63, 1, r.image(), 0) <= 0)
            return;
        const QString articolo = r.get(rec::RecFile63::CodArt).trimmed();
        for (RigaVuoto& v : righe)
            if (v.codice == articolo) {
                v.pzcauz = r.get(rec::RecFile63::ValoreRigaContratto);
                break;
            }
    }
}

// The key names are shared with TestataDaFile and with the table in DescriviModifica, and they are
// also found in files left by earlier runs: renaming one would make an old file read as empty for
// that field.
QJsonObject TestataInFile(const TestataPosizione& t)
{
    return {{QStringLiteral("dataUltimoReso"), t.dataUltimoReso},
            {QStringLiteral("rifbolle1"), t.rifbolle1},
            {QStringLiteral("rifbolle2"), t.rifbolle2},
            {QStringLiteral("contratto"), t.contratto},
            {QStringLiteral("addebitoCauzioni"), t.addebitoCauzioni},
            {QStringLiteral("gestionePremi"), t.gestionePremi},
            {QStringLiteral("stampaPremi"), t.stampaPremi},
            {QStringLiteral("importoPremi"), t.importoPremi}};
}

// A missing key gives an empty text or false, not an error.
TestataPosizione TestataDaFile(const QJsonObject& o)
{
    TestataPosizione t;
    t.dataUltimoReso = o.value(QStringLiteral("dataUltimoReso")).toString();
    t.rifbolle1 = o.value(QStringLiteral("rifbolle1")).toString();
    t.rifbolle2 = o.value(QStringLiteral("rifbolle2")).toString();
    t.contratto = o.value(QStringLiteral("contratto")).toString();
    t.addebitoCauzioni = o.value(QStringLiteral("addebitoCauzioni")).toBool();
    t.gestionePremi = o.value(QStringLiteral("gestionePremi")).toBool();
    t.stampaPremi = o.value(QStringLiteral("stampaPremi")).toBool();
    t.importoPremi = o.value(QStringLiteral("importoPremi")).toString();
    return t;
}

// What a save changes, kept beside the database until the database has it: the position as
// loaded and as written, so that a completion applies the change and not the whole position.
QByteArray ModificaInFile(const Posizione& scritta)
{
    // Taken through ComeSalvata, so that the file holds the values in the form in which the
    // database will give them back.
    const PosizioneSalvata dopo = ComeSalvata(scritta);
    QJsonArray righe;
    for (qsizetype i = 0; i < scritta.righe.size(); ++i) {
        const auto& [prec, reso, totresi] = dopo.righe[i];
        QJsonObject r{{QStringLiteral("codice"), scritta.righe[i].codice},
                      {QStringLiteral("prec"), prec},
                      {QStringLiteral("reso"), reso},
                      {QStringLiteral("totresi"), totresi}};
        if (i < scritta.caricata.righe.size()) {
            const auto& [precPrima, resoPrima, totresiPrima] = scritta.caricata.righe[i];
            // The base the row was changed from, in the order prec, reso, totresi. A balance
            // lowered from 40 to 30 is kept as prec 30 with 40 first in prima.
            r.insert(QStringLiteral("prima"), QJsonArray{precPrima, resoPrima, totresiPrima});
        }
        righe.append(r);
    }
    QJsonObject o = TestataInFile(dopo.testata);
    o.insert(QStringLiteral("codcli"), scritta.codcli);
    o.insert(QStringLiteral("righe"), righe);
    if (scritta.caricata.presente)
        o.insert(QStringLiteral("testataPrima"), TestataInFile(scritta.caricata.testata));
    // Written in each file, true or false, since ApplicaModifica takes the mere presence of this
    // key as the sign that the file carries its base.
    o.insert(QStringLiteral("presentePrima"), scritta.caricata.presente);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The position stored now with the change of the file applied; nullopt when the file cannot be
// read. A change is applied only over the position it was made from: when the stored one is
// another, nothing is given and altra receives it (its rows in the change's order). A file without
// the position as loaded (an older program's) is applied whole.
std::optional<Posizione> ApplicaModifica(db::Database& db, const QByteArray& dati,
                                         std::optional<PosizioneSalvata>* altra = nullptr)
{
    // Works in four steps: parse, read the stored position for the rows the file names, compare it
    // with the base, then build the result. It writes nothing itself. An empty result has two
    // meanings, told apart through altra: filled when the stored position has moved on, untouched
    // when the data cannot be read.
    QJsonParseError errore;
    const QJsonDocument d = QJsonDocument::fromJson(dati, &errore);
    if (errore.error != QJsonParseError::NoError || !d.isObject())
        return std::nullopt;
    const QJsonObject o = d.object();
    Posizione p;
    p.codcli = o.value(QStringLiteral("codcli")).toString();
    if (p.codcli.isEmpty())
        return std::nullopt;
    for (const QJsonValue& v : o.value(QStringLiteral("righe")).toArray()) {
        RigaVuoto riga;
        riga.codice = v.toObject().value(QStringLiteral("codice")).toString();
        p.righe.append(riga);
    }
    // Only the codes are set in the rows so far, which is all the lookup needs; the answer comes
    // back in the file's row order.
    const PosizioneSalvata ora = LeggiPosizioneSalvata(db, p.codcli, p.righe);
    const bool intera = !o.contains(QStringLiteral("presentePrima"));
    if (!intera) {
        PosizioneSalvata caricata;
        caricata.presente = o.value(QStringLiteral("presentePrima")).toBool();
        if (caricata.presente)
            caricata.testata = TestataDaFile(o.value(QStringLiteral("testataPrima")).toObject());
        const QJsonArray righe = o.value(QStringLiteral("righe")).toArray();
        for (qsizetype i = 0; i < p.righe.size(); ++i) {
            const QJsonArray a = righe[i].toObject().value(QStringLiteral("prima")).toArray();
            // A row without a complete base takes the stored figures as its own base, so it cannot
            // make the comparison below fail.
            caricata.righe.append(a.size() != 3 ? ora.righe[i]
                                                : std::array<int32_t, 3>{a[0].toInt(), a[1].toInt(), a[2].toInt()});
        }
        // The whole position is compared, header included, so a note edited since then blocks the
        // change as much as a quantity does.
        if (ora != caricata) {
            if (altra)
                *altra = ora;
            return std::nullopt;
        }
    }
    const TestataPosizione dopo = TestataDaFile(o);
    // For a file without a base the stored header stands in, so each field of the file that
    // differs from it is taken. For a customer who had no header, testataPrima is absent and the
    // fields start out empty or false.
    const TestataPosizione prima = intera ? ora.testata : TestataDaFile(o.value(QStringLiteral("testataPrima")).toObject());
    // A header field the save did not change keeps what was stored meanwhile.
    TestataPosizione& t = p.testata;
    t = ora.presente ? ora.testata : TestataPosizione{};
    const auto campo = [](auto& ora, const auto& prima, const auto& dopo) {
        if (dopo != prima)
            ora = dopo;
    };
    campo(t.dataUltimoReso, prima.dataUltimoReso, dopo.dataUltimoReso);
    campo(t.rifbolle1, prima.rifbolle1, dopo.rifbolle1);
    campo(t.rifbolle2, prima.rifbolle2, dopo.rifbolle2);
    campo(t.contratto, prima.contratto, dopo.contratto);
    campo(t.addebitoCauzioni, prima.addebitoCauzioni, dopo.addebitoCauzioni);
    campo(t.gestionePremi, prima.gestionePremi, dopo.gestionePremi);
    campo(t.stampaPremi, prima.stampaPremi, dopo.stampaPremi);
    campo(t.importoPremi, prima.importoPremi, dopo.importoPremi);
    if (t.dataUltimoReso.isEmpty())
        t.dataUltimoReso = dopo.dataUltimoReso;
    const QJsonArray righe = o.value(QStringLiteral("righe")).toArray();
    for (qsizetype i = 0; i < p.righe.size(); ++i) {
        const QJsonObject r = righe[i].toObject();
        const QJsonArray a = r.value(QStringLiteral("prima")).toArray();
        const std::array<int32_t, 3> precedente =
            intera || a.size() != 3 ? ora.righe[i] : std::array<int32_t, 3>{a[0].toInt(), a[1].toInt(), a[2].toInt()};
        RigaVuoto& v = p.righe[i];
        // Adds the change to the stored figure: stored 40, base 40 and new 30 give 30. Where the
        // stored figure served as the base, the sum comes to the file's own value.
        v.prec = ora.righe[i][0] + r.value(QStringLiteral("prec")).toInt() - precedente[0];
        v.reso = ora.righe[i][1] + r.value(QStringLiteral("reso")).toInt() - precedente[1];
        v.totresi = ora.righe[i][2] + r.value(QStringLiteral("totresi")).toInt() - precedente[2];
        v.totale = v.prec - v.reso;
    }
    return p;
}

// The changes left beside the database that it holds already: noted in the transaction that writes
// them, so that a start finds them applied however the tidying after it was stopped.
const QString kApplicati = QStringLiteral("sospesiapplicati");

// The table is looked for first, because it exists only after the first change has been noted, and
// a query without it would raise an error.
bool Applicato(db::Database& db, const QString& nome)
{
    return db.hasTable(kApplicati) &&
           !db.openSnapshot(QStringLiteral("SELECT nome FROM sospesiapplicati WHERE nome=?"), {nome})->eof();
}

// Callers run this in the transaction that writes the rows, so that note and rows are stored or
// lost together. The name is the primary key, so the same change cannot be noted twice.
void NotaApplicato(db::Database& db, const QString& nome)
{
    if (!db.hasTable(kApplicati))
        db.execute(QStringLiteral("CREATE TABLE sospesiapplicati (nome text(80) NOT NULL PRIMARY KEY)"));
    db.execute(QStringLiteral("INSERT INTO sospesiapplicati (nome) VALUES (?)"), {nome});
}

// The notes of changes whose files are gone and whose store's note is forgotten: the change is
// tidied, nothing asks for them again. A change whose file alone was lost keeps its note: the
// store's note still asks for it.
void DimenticaApplicati(db::Database& db, qintptr h)
{
    try {
        if (!db.hasTable(kApplicati))
            return;
        // The notes first: a change's file is written before its note, so a note whose file is missing
        // after them is one tidied, never one another save is still making.
        QStringList vecchi;
        for (auto rs = db.openSnapshot(QStringLiteral("SELECT nome FROM sospesiapplicati")); !rs->eof(); rs->moveNext())
            vecchi << rs->value(QStringLiteral("nome")).toString();
        // With notes A, B and C, a file still present for A and a note in the store for B, only C
        // is left to delete.
        for (const FileSospeso& f : FileSospesi(db.path()))
            vecchi.removeAll(f.nome);
        bool letti = false;
        // The store is asked only for names that begin with this database's file name and a dot,
        // so changes that belong to another database do not come into it.
        const QStringList nelArchivio =
            host::ConfermeCon(h, QFileInfo(win::resolvePath(db.path())).fileName() + u'.', &letti);
        // Without an answer from the store a missing name proves nothing, so no note is dropped.
        if (!letti)
            return;
        for (const QString& nome : nelArchivio)
            vecchi.removeAll(nome);
        for (const QString& nome : vecchi)
            db.execute(QStringLiteral("DELETE FROM sospesiapplicati WHERE nome=?"), {nome});
    } catch (const db::DbError&) {
        // A later start drops them.
    }
}

// The customer of a change kept by ModificaInFile; empty when the data hold none readable.
QString ClienteModifica(const QByteArray& dati)
{
    // An empty result also serves as the test for unreadable data, both in the completion and in
    // the check for pending changes before a save.
    const QJsonDocument d = QJsonDocument::fromJson(dati);
    return d.isObject() ? d.object().value(QStringLiteral("codcli")).toString() : QString();
}

// The figures a change kept by ModificaInFile moves, as the user reads them: "CASSA: in carico da 40 a 30".
QString FigureModifica(const QByteArray& dati)
{
    // Lists only what moves, and leaves out rows that stay as they are. Without a base of three
    // figures there is nothing to compare with, so the new values of all three are shown.
    QStringList figure;
    const char* nomi[] = {"in carico", "resi", "totale resi"};
    // Same order as nomi and as the array in prima: the loop reads the three by one index.
    const char* chiavi[] = {"prec", "reso", "totresi"};
    for (const QJsonValue& v : QJsonDocument::fromJson(dati).object().value(QStringLiteral("righe")).toArray()) {
        const QJsonObject r = v.toObject();
        const QJsonArray prima = r.value(QStringLiteral("prima")).toArray();
        QStringList cambi;
        for (int i = 0; i < 3; ++i) {
            const int dopo = r.value(QLatin1String(chiavi[i])).toInt();
            if (prima.size() != 3)
                cambi << QLatin1String(nomi[i]) + QStringLiteral(" ") + QString::number(dopo);
            else if (prima[i].toInt() != dopo)
                cambi << QLatin1String(nomi[i]) + QStringLiteral(" da ") + QString::number(prima[i].toInt()) +
                             QStringLiteral(" a ") + QString::number(dopo);
        }
        if (!cambi.isEmpty())
            figure << r.value(QStringLiteral("codice")).toString().trimmed() + QStringLiteral(": ") +
                          cambi.join(QStringLiteral(", "));
    }
    return figure.join(QStringLiteral("; "));
}

// What a change kept by ModificaInFile would change, as the user reads it: its figures, or, when it
// moves none (a balance posted as it stands), the customer's fields it changes.
QString DescriviModifica(const QByteArray& dati)
{
    const QString figure = FigureModifica(dati);
    if (!figure.isEmpty())
        return figure;
    const QJsonObject o = QJsonDocument::fromJson(dati).object();
    // A customer without a stored row starts from an empty one.
    const QJsonObject prima = o.contains(QStringLiteral("testataPrima"))
                                  ? o.value(QStringLiteral("testataPrima")).toObject()
                                  : TestataInFile(TestataPosizione{});
    const struct {
        const char* chiave;
        const char* nome;
    } campi[] = {{"dataUltimoReso", "data ultimo reso"}, {"rifbolle1", "note su reso"},
                 {"rifbolle2", "note su reso"},          {"contratto", "contratto"},
                 {"addebitoCauzioni", "addebito cauzioni"}, {"gestionePremi", "gestione premi"},
                 {"stampaPremi", "stampa premi"},        {"importoPremi", "importo premi"}};
    QStringList cambiati;
    for (const auto& c : campi) {
        const QString chiave = QLatin1String(c.chiave);
        const QString nome = QLatin1String(c.nome);
        // The two note fields share one label, so a change to both is named once.
        if (o.value(chiave) != prima.value(chiave) && !cambiati.contains(nome))
            cambiati << nome;
    }
    if (cambiati.isEmpty())
        return QStringLiteral("nessuna quantità e nessun dato del cliente");
    return QStringLiteral("nessuna quantità, solo ") + cambiati.join(QStringLiteral(", "));
}

// The figures of the rows a change moves as ora holds them (its rows in the change's order):
// "CASSA: in carico 48, resi 5, totale resi 25".
QString FigureAttuali(const QByteArray& dati, const PosizioneSalvata& ora)
{
    QStringList figure;
    const QJsonArray righe = QJsonDocument::fromJson(dati).object().value(QStringLiteral("righe")).toArray();
    for (qsizetype i = 0; i < righe.size() && i < ora.righe.size(); ++i) {
        const QJsonObject r = righe[i].toObject();
        const QJsonArray prima = r.value(QStringLiteral("prima")).toArray();
        const auto& [prec, reso, totresi] = ora.righe[i];
        // A row whose base equals its new figures was not touched by the change and is passed
        // over; one without a base cannot be judged and is listed.
        if (prima.size() == 3 && prima[0].toInt() == r.value(QStringLiteral("prec")).toInt() &&
            prima[1].toInt() == r.value(QStringLiteral("reso")).toInt() &&
            prima[2].toInt() == r.value(QStringLiteral("totresi")).toInt())
            continue;
        figure << r.value(QStringLiteral("codice")).toString().trimmed() + QStringLiteral(": in carico ") +
                      QString::number(prec) + QStringLiteral(", resi ") + QString::number(reso) +
                      QStringLiteral(", totale resi ") + QString::number(totresi);
    }
    return figure.join(QStringLiteral("; "));
}

}  // namespace

// Finishes the saves whose movements were committed but whose database rows may not have been. The
// work on each file is given as callbacks to CompletaFileSospesi. Returns the customers completed
// now; giaRegistrati receives those found already stored, and avvisi the messages for the user.
// Either of these two pointers may be null.
QStringList CompletaSalvataggiInterrotti(db::Database& db, qintptr h, QStringList* avvisi, QStringList* giaRegistrati)
{
    QStringList completati;
    const auto registrato = [&](const QString& codcli) {
        if (giaRegistrati && !codcli.isEmpty())
            *giaRegistrati << codcli;
    };
    Completamento c;
    c.applicata = [&](const FileSospeso& f) {
        try {
            return Applicato(db, f.nome);
        } catch (const db::DbError&) {
            // An error here only means that nothing could be learned: completa asks again inside
            // its transaction before it applies anything.
            return false;
        }
    };
    c.leggibile = [](const QByteArray& dati) { return !ClienteModifica(dati).isEmpty(); };
    const auto avvisa = [&](const QString& testo) {
        if (avvisi)
            *avvisi << testo;
    };
    c.completa = [&](const FileSospeso& f, bool giaApplicata) {
        const QByteArray& dati = f.dati;
        const QString codcli = ClienteModifica(dati);
        if (giaApplicata) {
            // Stored whole by the save or by a start stopped before tidying: only tidied now.
            registrato(codcli);
            return true;
        }
        // Reports the reason and gives back false, the answer for a change that has to be tried
        // again at the next start.
        const auto nonCompletato = [&](const QString& motivo) {
            avvisa(QStringLiteral("Il salvataggio della Situazione Vuoti del cliente ") + codcli +
                   QStringLiteral(" era stato interrotto dopo la generazione dei movimenti di magazzino e non può "
                                  "ancora essere completato (") +
                   motivo + QStringLiteral("). Non applicato: ") + DescriviModifica(dati) +
                   QStringLiteral(". Il prossimo avvio del programma riproverà."));
            return false;
        };
        try {
            // Read and written under the database's write lock: nothing stored in between is lost, and
            // a save that committed meanwhile is seen applied.
            db.beginTrans();
            // Asked a second time, now under the lock, because another workstation may have
            // completed the same change since the first look. Applying it twice would fail on the
            // base, and the user would be warned about a change that is in fact stored.
            const bool adesso = !Applicato(db, f.nome);
            if (adesso) {
                std::optional<PosizioneSalvata> altra;
                const std::optional<Posizione> p = ApplicaModifica(db, dati, &altra);
                // Tested before p, which is empty in this case too. Example: the change went from
                // 40 to 30 but the stored balance is now 48, so nothing is applied and the user
                // gets both sets of figures.
                if (altra) {
                    db.rollback();
                    const QString attuali = FigureAttuali(dati, *altra);
                    // Stored anew since the save: its figures are no longer a base for the change.
                    avvisa(QStringLiteral("Il salvataggio della Situazione Vuoti del cliente ") + codcli +
                           QStringLiteral(" era stato interrotto dopo la generazione dei movimenti di magazzino e non "
                                          "è stato applicato: la Situazione Vuoti è stata modificata dopo. Non "
                                          "applicato: ") +
                           DescriviModifica(dati) +
                           (attuali.isEmpty() ? QString() : QStringLiteral(". Situazione Vuoti attuale: ") + attuali) +
                           QStringLiteral(". Verificare la Situazione Vuoti del cliente con i movimenti di magazzino "
                                          "generati."));
                    // Removed although it was not applied: the base is gone, so another attempt
                    // could not do better. The warning has already handed the matter to the user.
                    RimuoviFileSospeso(f);
                    return true;
                }
                if (!p) {
                    db.rollback();
                    return nonCompletato(QStringLiteral("modifica illeggibile"));
                }
                ScriviPosizione(db, *p);
                // In the same transaction as the rows, so that a stop before the tidying does not
                // lead to a second application.
                NotaApplicato(db, f.nome);
            }
            db.commitTrans();
            // Nothing was written in this case; the customer is reported as already stored and not
            // as completed here.
            if (!adesso) {
                registrato(codcli);
                return true;
            }
        } catch (const db::DbError& e) {
            // ScriviPosizione may already have undone its own level, so the level is checked
            // before the rest is rolled back.
            if (db.isOpen() && db.transactionLevel() > 0)
                db.rollback();
            return nonCompletato(QStringLiteral("errore ") + QString::number(e.number()));
        }
        // Reached only after the commit of a change applied in this run.
        completati << codcli;
        return true;
    };
    // Without readable data the customer is unknown, so the message can give only the file's name
    // and ask for a check of the latest returns.
    c.perduto = [&](const FileSospeso& f, const QByteArray&) {
        avvisa(QStringLiteral("Un salvataggio della Situazione Vuoti interrotto dopo la generazione dei movimenti di "
                              "magazzino non può essere completato: la modifica (") +
               f.nome +
               QStringLiteral(") è andata persa. Verificare la Situazione Vuoti dei clienti degli ultimi resi "
                              "registrati."));
    };
    CompletaFileSospesi(h, db.path(), c);
    // After the completion, so that the notes of changes tidied a moment ago can be dropped in the
    // same start.
    DimenticaApplicati(db, h);
    return completati;
}

// Saves the position and, if asked, posts its movements: mode R posts the latest returns, mode C
// the balances. The order is what keeps the two stores in step: check the header, take a number,
// build and check the movements, write the rows in an open transaction, commit the movements, then
// commit the rows. Up to the commit of the movements a failure undoes everything; after it, the
// message says how many were posted. Figures in p are replaced only on success, and scritto is set
// only then.
EsitoSalvataggio SalvaPosizione(db::Database& db, Posizione& p, const QString& modo, bool movimenti, qintptr h,
                                const OpzioniResi& opzioni, int32_t& numeroSenzaSerie)
{
    EsitoSalvataggio esito;
    const QString errore = ControllaTestata(p.testata);
    if (!errore.isEmpty()) {
        esito.messaggi << errore;
        return esito;
    }
    // Where the tests of two saves at once hold the first one.
    PuntoDiArresto("inizio");
    const QString nonAggiornata =
        QStringLiteral("\r\nLa Situazione Vuoti NON è stata aggiornata e nessun movimento è stato generato.");
    const bool resi = modo == QLatin1String("R");
    struct Movimento {
        int riga;
        QByteArray dati;
    };
    QList<Movimento> daPostare;
    // The returns' series counter, held locked from the number taken to the number stored.
    std::optional<ContatoreDocumenti> contatore;
    // Refusals put this back, so that an attempt that posted nothing does not use up a number.
    const int32_t senzaSeriePrima = numeroSenzaSerie;
    int32_t numero = 0;
    // In other modes, or without movements, only the database is written and daPostare stays
    // empty.
    if (movimenti && (resi || modo == QLatin1String("C"))) {
        PrezziContratto(h, p.testata.contratto, p.righe);
        QList<int> righe;
        for (int i = 0; i < p.righe.size(); ++i)
            if ((resi ? p.righe[i].ultreso : p.righe[i].prec) != 0)
                righe << i;
        // Counts the rows with a quantity other than zero, negative ones included; the final
        // message sets the posted movements against it.
        esito.tentati = int(righe.size());
        if (!righe.isEmpty()) {
            const QString serie = opzioni.serie.isEmpty() ? QString() : opzioni.serie.right(1);
            if (serie.trimmed().isEmpty()) {
                // Without a series there is no stored counter, and the number comes from the
                // caller's own running count.
                numero = ++numeroSenzaSerie;
            } else {
                contatore.emplace(h, QStringLiteral("000"), serie);
                // Created only when it is missing: one the store could not read is not created over.
                auto letto = contatore->Leggi(true, false);
                // Both conditions are needed: the error code tells a counter that does not exist
                // from one that merely could not be read. Creating it in the second case could
                // start the numbering over.
                if (letto == ContatoreDocumenti::Lettura::Mancante &&
                    host::SpGetErcode() == host::ErcodeChiaveInesistente)
                    letto = contatore->Leggi(true, true);
                if (letto != ContatoreDocumenti::Lettura::Letto && letto != ContatoreDocumenti::Lettura::Creato) {
                    const host::GuastoArchivio guasto = host::SpGetGuasto();
                    QString motivo;
                    if (letto == ContatoreDocumenti::Lettura::Bloccato)
                        motivo = QStringLiteral("Il contatore relativo alla lettera <") + serie +
                                 QStringLiteral("> sul deposito <000> è in uso su un'altra postazione.");
                    else if (letto == ContatoreDocumenti::Lettura::Mancante)
                        motivo = QStringLiteral("Non è stato possibile leggere il contatore relativo alla lettera <") +
                                 serie + QStringLiteral("> sul deposito <000>");
                    else
                        motivo = MessaggioContatore(QStringLiteral("creato"), serie, QStringLiteral("000"));
                    if (letto != ContatoreDocumenti::Lettura::Bloccato)
                        motivo += guasto.tipo == host::Guasto::Nessuno
                                      ? QStringLiteral(" (errore %1).").arg(host::SpGetErcode())
                                      : QStringLiteral(": ") + guasto.testo + u'.';
                    esito.messaggi << motivo + nonAggiornata + InUsoRiprovare(guasto);
                    esito.inUso = guasto.tipo == host::Guasto::InUso;
                    return esito;
                }
                // One number for all the movements of this save. With the counter at 41 they get
                // 42, and the stored value stays 41 until Registra below, so a refusal in between
                // leaves no gap.
                numero = contatore->valore() + 1;
            }
            if (host::ExOpenF_RMov(h, 1) == 0) {
                esito.messaggi << QStringLiteral("Errore di apertura dei files necessari per l'importazione.") +
                                      nonAggiornata;
                numeroSenzaSerie = senzaSeriePrima;
                return esito;
            }
            // Every movement is built and checked before anything is written: one that cannot be
            // posted keeps the whole save back, the customer on screen with the returns as typed.
            QStringList rifiutati;
            // Goes on after a refused row, so that the user sees every article in trouble at once
            // and not one at each attempt.
            for (int i : righe) {
                const RigaVuoto& v = p.righe[i];
                const int32_t q = resi ? v.ultreso : v.prec;
                rec::Record articolo(rec::RecAngart::type);
                articolo.set(rec::RecAngart::CodArt, v.codice);
                // The article's record is needed whole, as its image goes into the movement line
                // further down.
                if (host::LetturaEqRec32(h, host::file::ANGART, 1, articolo.image(), 0) <= 0) {
                    esito.messaggi << QStringLiteral("Si è verificato un errore nella lettura dell'articolo ") +
                                          v.codice.leftJustified(13, u' ') +
                                          QStringLiteral("Impossibile Generare il movimento di magazzino");
                    rifiutati << v.codice;
                    continue;
                }
                const QString& data = p.testata.dataUltimoReso;
                servizivuoti::DatiMovimentoVuoto d;
                d.deposito = QStringLiteral("000");
                d.codice = v.codice;
                // The value carries no sign, while the quantity keeps its own: -4 at 2.50 gives a
                // value of 10 and a quantity of -4.
                d.valore = std::abs(q * v.pzcauz);
                d.quantita = q;
                d.causale = resi ? opzioni.causaleResi : opzioni.causaleSaldo;
                d.numero = QString::number(numero);
                d.tipo = opzioni.serie;
                // Turns dd/MM/yyyy round into yyyyMMdd by fixed positions, which relies on
                // ControllaTestata having passed the date.
                d.data = data.mid(6, 4) + data.mid(3, 2) + data.left(2);
                d.cliente = p.codcli;
                QByteArray riga = servizivuoti::RigaMovimentoVuoto(d, articolo.image());
                QByteArray esiti = QByteArray(100, '0') + QByteArray(1, '\0');
                if (host::ExS_ValidateRMov(h, riga, esiti, 1) != 0) {
                    esito.messaggi << QStringLiteral("Si sono riscontrati errori o incoerenze nella scrittura del "
                                                     "movimento di magazzino relativa all'articolo ") +
                                          v.codice.leftJustified(13, u' ');
                    rifiutati << v.codice;
                    continue;
                }
                daPostare.append({i, riga});
            }
            if (!rifiutati.isEmpty()) {
                esito.messaggi << QStringLiteral("Movimenti di magazzino non generabili per: ") +
                                      rifiutati.join(QStringLiteral(", ")) + u'.' + nonAggiornata;
                numeroSenzaSerie = senzaSeriePrima;
                return esito;
            }
        }
    }

    // What the database receives: a posted return leaves the returns on record and lowers the
    // balance.
    Posizione scritta = p;
    // With 40 in charge, 5 returns loaded and 3 just typed, the screen shows reso 8 and totale 32.
    // Posted, the row is written as prec 37 and reso 5, and totale is still 32. Rows that were not
    // posted, and balances in mode C, keep their figures.
    if (resi)
        for (const Movimento& m : daPostare) {
            RigaVuoto& v = scritta.righe[m.riga];
            v.reso -= v.ultreso;
            v.prec -= v.ultreso;
        }
    for (RigaVuoto& v : scritta.righe) {
        // Cleared so that the same return is not posted again by the next save.
        v.ultreso = 0;
        v.totale = v.prec - v.reso;
    }
    // The way out for failures before the movements are committed: it rolls the rows back,
    // restores the number and sets the count to zero. It does not touch the host files'
    // transaction, so callers that have one open must undo it first.
    const auto annulla = [&](const QString& motivo, bool inUso = false) {
        esito.inUso = esito.inUso || inUso;
        if (db.isOpen() && db.transactionLevel() > 0)
            db.rollback();
        numeroSenzaSerie = senzaSeriePrima;
        esito.postati = 0;
        esito.messaggi << motivo;
        return esito;
    };
    // nulla: nothing of the save was stored, so it can be made again.
    const auto erroreDb = [&db, &esito](const db::DbError& e, bool nulla) {
        // Three kinds of error get three endings: a lock asks the user to wait, a refused file
        // names its cause, and the rest advise rebuilding the list. The flag is also set here, so
        // that the caller can tell a lock from the other failures without reading the text.
        esito.inUso = esito.inUso || e.number() == db::err::Locked;
        const QString testo = QStringLiteral("La Situazione Vuoti NON è stata aggiornata in quanto si è verificato "
                                             "l'errore ") +
                              QString::number(e.number());
        // Held by another program: the list is sound, waiting is the remedy.
        if (e.number() == db::err::Locked)
            return testo + QStringLiteral(": l'archivio dei vuoti ") + win::displayPath(db.path()) +
                   QStringLiteral(" è in uso da un altro programma.") +
                   (nulla ? QStringLiteral(" Non è stato registrato nulla: riprovare quando l'altro programma ha "
                                           "terminato.")
                          : QString()) +
                   QStringLiteral("\r\n");
        // The file itself refused (read-only, a disk error, a damage): the cause is the remedy's hint.
        if (servizivuoti::FileRifiutato(e))
            return testo + QStringLiteral(": ") + db::failureCause(e, db.path()) +
                   (nulla ? QStringLiteral(". Non è stato registrato nulla.") : QStringLiteral(".")) +
                   QStringLiteral("\r\n");
        return testo + QStringLiteral(".\r\nSi Consiglia di Lanciare l'agiornamento della Lista Vuoti dal Programma\r\n"
                                      "Stampa Vuoti, senza altre postazioni attive.\r\n");
    };
    try {
        db.beginTrans();
        // Checked under the write lock the transaction holds, so that no save comes in between.
        // Nor does a save go over a save of the customer interrupted after its movements: that one
        // is applied only over the figures it was made from, which this one would change.
        // A store that cannot tell leaves it to the completion, which applies nothing over this.
        const QList<FileSospeso> inAttesa =
            FileSospesiInAttesa(h, db.path(), [&](const FileSospeso& f) { return Applicato(db, f.nome); })
                .value_or(QList<FileSospeso>());
        for (const FileSospeso& f : inAttesa) {
            const QString codcli = ClienteModifica(f.dati);
            // A pending change of another customer does not matter. One whose customer cannot be
            // read stops the save, since it might belong to this one.
            if (!codcli.isEmpty() && codcli != p.codcli)
                continue;
            return annulla(QStringLiteral("La Situazione Vuoti del cliente ") + p.codcli +
                           QStringLiteral(" non può essere salvata: un salvataggio precedente") +
                           (codcli.isEmpty() ? QString() : QStringLiteral(" dello stesso cliente")) +
                           QStringLiteral(", interrotto dopo la generazione dei movimenti di magazzino, non è ancora "
                                          "stato applicato (") +
                           (codcli.isEmpty() ? QStringLiteral("modifica non leggibile") : DescriviModifica(f.dati)) +
                           QStringLiteral("). Chiudere e riavviare il programma, che lo completerà, poi ripetere il "
                                          "salvataggio.") +
                           nonAggiornata);
        }
        // Compares the stored header and the three quantities of each row with the copy taken at
        // loading. If a colleague has changed one figure meanwhile, writing now would wipe out
        // that work, so the save stops and superata tells the caller why.
        if (LeggiPosizioneSalvata(db, p.codcli, p.righe) != p.caricata) {
            esito.superata = true;
            return annulla(QStringLiteral("La Situazione Vuoti del cliente ") + p.codcli +
                           QStringLiteral(" è stata modificata da un'altra postazione dopo il caricamento: viene "
                                          "ricaricata.") +
                           nonAggiornata);
        }
        // Not final yet: the transaction opened above stays open, and keeps the write lock, until
        // the movements are in.
        ScriviPosizione(db, scritta);
    } catch (const db::DbError& e) {
        return annulla(erroreDb(e, true) + (esito.tentati ? QStringLiteral("Nessun movimento di magazzino è stato generato.")
                                                    : QString()));
    }
    // The movements and the counter go in one unit of the host files, the rows of the database in
    // its own transaction around it: a failure anywhere leaves both as they were.
    FileSospeso sospeso;
    // With nothing to post, sospeso keeps an empty name, which the steps further down take as the
    // sign that there is no file or note to deal with.
    if (!daPostare.isEmpty()) {
        if (!host::IniziaTransazione(h)) {
            const host::GuastoArchivio guasto = host::SpGetGuasto();
            return annulla(QStringLiteral("Impossibile registrare i movimenti di magazzino: ") +
                           (guasto.tipo == host::Guasto::Nessuno ? QStringLiteral("l'archivio non è disponibile")
                                                                 : guasto.testo) +
                           u'.' + nonAggiornata + InUsoRiprovare(guasto), guasto.tipo == host::Guasto::InUso);
        }
        for (const Movimento& m : daPostare) {
            QByteArray riga = m.dati;
            QByteArray esiti = QByteArray(100, '0') + QByteArray(1, '\0');
            if (host::ExS_ToRMov(h, riga, esiti, 1, 0, 0) != host::EsitoMovFatto) {
                // Undoes the movements already made in this unit too: if the third of five fails,
                // the first two go with it, and annulla sets the count back to zero.
                host::AnnullaTransazione(h);
                return annulla(QStringLiteral("Il movimento di magazzino relativo all'articolo ") + p.righe[m.riga].codice +
                               QStringLiteral(" non è stato registrato.") + nonAggiornata);
            }
            ++esito.postati;
            PuntoDiArresto("registrazione");
        }
        // Inside the same unit as the movements, so the number is used up only if they are stored.
        // The optional is empty when the save has no series.
        if (contatore && !contatore->Registra(numero)) {
            host::AnnullaTransazione(h);
            return annulla(MessaggioContatore(QStringLiteral("aggiornato"), opzioni.serie.right(1), QStringLiteral("000")) +
                           nonAggiornata);
        }
        // The database commits after the movements: its rows wait beside it, named with the
        // movements, for a start to complete them if this run ends in between.
        // The store's note keeps the change too: a start completes it though the file be lost.
        QString motivo;
        const QByteArray modifica = ModificaInFile(scritta);
        // The file comes first, and the store's note is made only if it was written. Both must
        // exist before the movements are committed, because from then on they are the only record
        // of the rows still to be stored.
        if (!ScriviFileSospeso(db.path(), modifica, sospeso, &motivo) || !host::SegnaConferma(h, sospeso.nome, modifica)) {
            QFile::remove(sospeso.percorso);
            host::AnnullaTransazione(h);
            // Still empty when the file was written and the note failed, so the reason is then
            // taken from the store.
            if (motivo.isEmpty())
                motivo = host::SpGetGuasto().testo;
            return annulla(QStringLiteral("Impossibile registrare i movimenti di magazzino: ") + motivo + nonAggiornata);
        }
        PuntoDiArresto("sospeso");
        // The turning point of the save: until this succeeds all can be undone. If it fails the
        // file must go, or a later start would find a change whose movements do not exist.
        if (!host::ConfermaTransazione(h)) {
            QFile::remove(sospeso.percorso);
            return annulla(QStringLiteral("Impossibile registrare i movimenti di magazzino.") + nonAggiornata);
        }
        PuntoDiArresto("movimenti");
    }
    // Only after the commit, so that another workstation reads the new number and cannot take the
    // same one.
    if (contatore)
        contatore->Rilascia();
    try {
        // Goes into the transaction that holds the rows, so that once it is committed a start
        // knows this change needs no completing.
        if (!sospeso.nome.isEmpty())
            NotaApplicato(db, sospeso.nome);
        db.commitTrans();
    } catch (const db::DbError& e) {
        // The movements are in the host files: the user must know that only the database missed them.
        if (db.isOpen() && db.transactionLevel() > 0)
            db.rollback();
        // The file is removed only if the store has let go of its note. Otherwise both stay, and a
        // later start can still complete the change. The number is not put back here, because
        // movements bearing it have been stored.
        if (!sospeso.nome.isEmpty() && host::DimenticaConferma(h, sospeso.nome))
            RimuoviFileSospeso(sospeso);
        esito.messaggi << erroreDb(e, esito.postati == 0) + QStringLiteral("Movimenti di magazzino generati: ") +
                              QString::number(esito.postati) + QStringLiteral(" su ") + QString::number(esito.tentati) +
                              u'.';
        return esito;
    }
    if (!sospeso.nome.isEmpty()) {
        // Comes after the commit, never before: if the run stops here, the note in the database
        // shows that the change is already applied. That note is then dropped once the file and
        // the store's note are gone.
        RiordinaFileSospeso(h, sospeso);
        DimenticaApplicati(db, h);
    }
    esito.scritto = true;
    p = scritta;
    // The new base for comparison: without it a second save from the same screen would see this
    // one as somebody else's change and be refused.
    p.caricata = ComeSalvata(scritta);
    return esito;
}

}  // namespace cellarix::velmempt
