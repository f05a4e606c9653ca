/*
 * Turns the texts of the article form into an article record and tells what still hangs on a
 * stored article. The numbers are parsed before any record is touched, and the first text refused
 * is answered with its control name. Creating and rewriting then share one routine for the edited
 * fields and differ in the rest: a new record starts from fixed values, a stored one keeps what it
 * has. The check before deletion reads two host files and answers in words for the user.
 */
#include "VELMEDIT/Articolo.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <variant>

namespace cellarix::velmedit {

using namespace rec::RecAngart;

TipoArticolo tipoArticolo(const QString& gruppo, const QString& sottogruppo)
{
    const QString chiave = (gruppo + u'/' + sottogruppo).trimmed();
    if (chiave == QLatin1String("TV/CAT"))
        return TipoArticolo::CategoriaVino;
    // The last two characters are put after "TV/R" and compared with the whole key, so the
    // subgroup must be R plus exactly two more: "R01" gives "TV/R01" on both sides, while "R1"
    // would be compared with "TV/RR1" and falls through.
    if (chiave == QStringLiteral("TV/R") + sottogruppo.right(2))
        return TipoArticolo::CategoriaRegistro;
    if (chiave == QLatin1String("TV/FRM"))
        return TipoArticolo::Formato;
    if (chiave == QLatin1String("TV/CIV") || chiave == QLatin1String("TV/CIA"))
        return TipoArticolo::Contrassegno;
    if (chiave == QLatin1String("TV/VUO"))
        return TipoArticolo::Vuoto;
    return TipoArticolo::Ordinario;
}

QString formatoQuantita(double valore)
{
    return vb::Format(valore, u"###,##0.000");
}

QString testoSingolo(float valore)
{
    // Seven significant digits hide what the widening to double adds: 0.1f comes out as "0,1".
    QString t = QString::number(double(valore), 'g', 7);
    t.replace(u'.', u',');
    return t;
}

std::optional<float> numeroDecimale(const QString& testo)
{
    const QString t = testo.trimmed();
    // Handled before the parse, which would refuse an empty text.
    if (t.isEmpty())
        return 0.0f;
    bool ok = false;
    const double v = QLocale(QLocale::Italian, QLocale::Italy).toDouble(t, &ok);
    // The range is checked while the value is still a double, since narrowing one beyond the float
    // range is undefined in C++.
    if (!ok || !std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(v);
}

std::optional<int16_t> numeroIntero(const QString& testo)
{
    try {
        // CInt reports a value outside -32768 to 32767 by throwing, and only that exception
        // becomes nullopt. Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
        return vb::CInt(vb::Val(testo));
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

namespace {

// Text written as it stands at an offset the layout leaves unnamed.
void testoA(rec::Record& r, int offset, int larghezza, const QString& testo)
{
    // Code page 1252 has one byte per character, so the replacement keeps the length of the image
    // and the place of the fields after it.
    const QByteArray byte = cp1252::encode(vb::padCut(testo, larghezza));
    r.image().replace(offset, larghezza, byte);
}

QString spuntato(int valore)
{
    return QString::number(valore);
}

struct Numeri {
    float capacita, pesoLordo, litriBt;
    int16_t pezzi;
};

std::variant<Numeri, CampoNonValido> numeri(const CampiArticolo& c)
{
    const auto capacita = numeroDecimale(c.moltiplicatore);
    if (!capacita)
        return CampoNonValido{QStringLiteral("moltiplicatore")};
    const auto peso = numeroDecimale(c.pesoLordo);
    if (!peso)
        return CampoNonValido{QStringLiteral("Peso_lordo")};
    const auto litri = numeroDecimale(c.litriBt);
    if (!litri)
        return CampoNonValido{QStringLiteral("Litri_Bt")};
    const auto pezzi = numeroIntero(c.pezziPerConf);
    if (!pezzi)
        return CampoNonValido{QStringLiteral("pezzi_per_conf")};
    return Numeri{*capacita, *peso, *litri, *pezzi};
}

// The fields a new article and a rewrite both take from the form.
void campiModificati(const CampiArticolo& c, const Numeri& n, bool campoLibero, rec::Record& a)
{
    a.set(InizioRec, u" ");
    a.set(CodArt, c.codice.trimmed());
    a.set(DescrArt, c.descr1.trimmed());
    a.set(DescrArt2, c.descr2.trimmed());
    a.set(UnMisPrinc, c.umPrincipale.trimmed());
    a.set(UnMisSec, c.umSecondaria.trimmed());
    a.set(Capacita, n.capacita);
    a.set(PesoLordo, n.pesoLordo);
    a.set(PesoNetto, n.litriBt);
    a.set(GruppoMerc, c.gruppo.trimmed());
    a.set(SottogruppoMerc, c.sottogruppo.trimmed());
    a.set(CodIvaArt, c.codiceIva.trimmed());
    a.set(ContropRicavi, c.contrpartRic.trimmed());
    a.set(CodCategoria, c.codiceCatvino.trimmed());
    a.set(CodVuoto, campoLibero ? c.descrCodiceVuoto.trimmed() : c.codiceVuoto.trimmed());
    a.set(CodContenitore, c.codiceContenitore.trimmed());
    a.set(CodContrVendita, c.contrivaVend.trimmed());
    // Two values share this field: the strength takes the first six characters, padded or cut, and
    // the colour follows from the seventh. "12,5" and "RO" give "12,5  RO".
    a.set(GradoColore, (c.gradAlcolica + QStringLiteral("      ")).left(6) + c.colore.trimmed());
    a.set(TipoVino, c.tipo.trimmed());
    a.set(AnnoProd, c.annata.trimmed());
    a.set(ArtConfezione, spuntato(c.articoloConfezione));
    a.set(ContrSuCont, spuntato(c.contrSuCont));
    a.set(PezziConfezione, n.pezzi);
}

}  // namespace

std::optional<CampoNonValido> CreaArticolo(const CampiArticolo& campi, bool campoLibero, rec::Record& articolo)
{
    const auto n = numeri(campi);
    if (const auto* errore = std::get_if<CampoNonValido>(&n))
        return *errore;
    const Numeri& valori = std::get<Numeri>(n);
    // Built from a fresh record (numbers 0), every text the editor does not edit given its starting
    // value, so that nothing of the article read last passes into the new one.
    rec::Record a(type);
    // Zero-based byte offset, width and text. {97, 4} covers bytes 97 to 100, so a change of the
    // record layout must be carried into this table by hand.
    static const struct {
        int offset, larghezza;
        const char* testo;
    } iniziali[] = {
        {97, 4, ""},   {104, 1, "N"}, {112, 7, ""},  {144, 2, "0"}, {164, 60, ""}, {464, 8, ""},  {472, 2, ""},
        {474, 3, ""},  {488, 10, ""}, {508, 1, ""},  {509, 4, ""},  {513, 2, ""},  {515, 25, ""}, {540, 1, ""},
        {541, 13, ""}, {554, 1, ""},  {555, 1, "0"}, {556, 1, "0"}, {568, 1, "0"}, {576, 5, ""},  {581, 15, ""},
        {596, 1, ""},  {597, 1, "0"}, {598, 2, ""},  {608, 13, ""}, {621, 62, ""}, {686, 1, ""},
    };
    for (const auto& i : iniziali)
        testoA(a, i.offset, i.larghezza, QString::fromLatin1(i.testo));
    campiModificati(campi, valori, campoLibero, a);
    const QString gruppo = a.get(GruppoMerc);
    const QString sottogruppo = a.get(SottogruppoMerc);
    const bool tabella = gruppo == QLatin1String("TV") &&
                         (sottogruppo == QLatin1String("FRM") || sottogruppo == QLatin1String("CAT"));
    // Only FRM and CAT of group TV get "00"; its register categories, tax stamps and empties get
    // "11" like ordinary articles. A rewrite leaves these two bytes as stored.
    testoA(a, 146, 2, tabella ? QStringLiteral("00") : QStringLiteral("11"));
    a.set(MassaUnitaria, double(valori.litriBt));
    articolo = a;
    return std::nullopt;
}

std::optional<CampoNonValido> AggiornaArticolo(const CampiArticolo& campi, bool campoLibero, rec::Record& articolo)
{
    const auto n = numeri(campi);
    if (const auto* errore = std::get_if<CampoNonValido>(&n))
        return *errore;
    const Numeri& valori = std::get<Numeri>(n);
    campiModificati(campi, valori, campoLibero, articolo);
    // Only a unit mass of 0 is filled in. With 0 stored and "0,75" typed it becomes 0.75; if "1,5"
    // is typed later, the net weight follows but the unit mass stays 0.75.
    if (articolo.get(MassaUnitaria) == 0)
        articolo.set(MassaUnitaria, double(valori.litriBt));
    return std::nullopt;
}

QString LegamiArticolo(qintptr h, const QString& codArt)
{
    // Padded or cut to the 13 characters that the key search and the comparison below both work
    // with.
    const QString codice = codArt.leftJustified(13, u' ', true);
    QStringList legami;
    // Opened for this look alone: a file opened twice is closed twice.
    host::AperturaFile(h, host::file::MOVMAG, 0);
    host::AperturaFile(h, host::file::CONART, 0);
    rec::Record movimento(rec::RecMovmag::type);
    if (host::LetturaFirstRec32(h, host::file::MOVMAG, 1, movimento.image(), codice, 13) > 0)
        legami << QStringLiteral("movimenti di magazzino");
    // The progressives are keyed by deposit first: every deposit's record of the article is read.
    namespace C = rec::RecConart;
    rec::Record progressivi(C::type);
    QStringList depositi;
    for (int16_t esito = host::LetturaFirstRec32(h, host::file::CONART, 1, progressivi.image()); esito > 0;
         esito = host::LetturaNextRec32(h, host::file::CONART, progressivi.image(), 1)) {
        if (progressivi.get(C::CodArt) != codice)
            continue;
        // Opening stock plus three kinds of loads less three kinds of unloads: 10 + 24 + 0 + 0 -
        // 30 - 0 - 0 leaves 4, shown as "4,000".
        const double giacenza = progressivi.get(C::GiacenzaIniziale) + progressivi.get(C::CarichiFornitore) +
                                progressivi.get(C::CarichiInterni) + progressivi.get(C::AltriCarichi) -
                                progressivi.get(C::ScarichiVendita) - progressivi.get(C::ScarichiInterni) -
                                progressivi.get(C::AltriScarichi);
        // Half of the last decimal shown: a smaller remainder, such as 0.0004, would be listed as
        // "0,000". The absolute value lets negative stock count too.
        if (std::fabs(giacenza) >= 0.0005)
            depositi << progressivi.get(C::CodDep) + QStringLiteral(" (") + formatoQuantita(giacenza) + u')';
    }
    host::ChiusuraFile(h, host::file::CONART);
    host::ChiusuraFile(h, host::file::MOVMAG);
    if (!depositi.isEmpty())
        legami << QStringLiteral("giacenza nei depositi ") + depositi.join(QStringLiteral(", "));
    return legami.join(QStringLiteral(" e "));
}

}  // namespace cellarix::velmedit
