/*
 * Builds complete body rows for empties and deposits as lists of fixed-width fields, which chiudi
 * joins with TABs and ends with a NUL. Both builders start from campiComuni and take the VAT code
 * from codiceIva and the amount from importo; rows coded "-D" or "-C" get blanks for prices and
 * amounts. Since destra never cuts, a price should pass PrezzoEntraNellaRiga before a row is
 * built. RiepilogoVuoto and RigaImportoPremi produce texts for the description lines.
 */
#include "VELMADOC/VuotiRighe.h"

#include "VELMADOC/Righe.h"
#include "shared/text/VbText.h"
#include "vuoti/Servizi.h"

#include <QStringList>

#include <cmath>

namespace cellarix::velmadoc {

namespace {

QString sinistra(const QString& testo, int n)
{
    return vb::padCut(testo, n);
}

// A longer text is not cut: it widens its field and moves all that follows in the row.
QString destra(const QString& testo, int n)
{
    return testo.rightJustified(n, u' ');
}

QString spazi(int n)
{
    return QString(n, u' ');
}

bool rigaDescrizione(const QString& codice)
{
    const QString c = codice.trimmed();
    return c == QLatin1String("-D") || c == QLatin1String("-C");
}

// The unit price's pattern: as many decimals as the price has.
QString schemaPrezzo(double prezzo, const QString& base)
{
    // With 2 decimals the mask is the last 11 characters of base plus ".00". A whole price ignores
    // base, so a zero price shows its 0 in both formats.
    const int d = servizivuoti::ContaDecimali(prezzo);
    if (d == 0)
        return QStringLiteral("####,###,###,##0");
    return base.right(13 - d) + QStringLiteral(".000000").left(d + 1);
}

const QString kBasePrezzo = QStringLiteral("############,##0");

QString schemaImporto(int n, const QString& base)
{
    if (n == 0)
        return QStringLiteral("#####,###,###,##0");
    return base.right(16 - n) + u'.' + QString(n, u'0');
}

QString importo(const ContestoRigheVuoti& c, double prezzo, double quantita, const QString& base)
{
    // Rounding comes before formatting, so the mask has no further decimals to round.
    const double valore = servizivuoti::Arrotonda(quantita * prezzo, c.NDecValori);
    return destra(vb::Format(valore, schemaImporto(c.NDecValori, base)), 18);
}

// Fields 1 to 3, alike in both formats.
QStringList campiComuni(const ContestoRigheVuoti& c, const ArticoloRigaVuoti& a, double prezzo, const QString& codice,
                        double quantita)
{
    QString descrizione = sinistra(a.DescrArt, 30);
    // The word takes the last five of the 30 characters; a zero quantity leaves the description
    // whole.
    if (c.TipoInput == 7) {
        if (quantita > 0)
            descrizione.replace(25, 5, QStringLiteral("Presi"));
        else if (quantita < 0)
            descrizione.replace(25, 5, QStringLiteral("Resi "));
    }
    // The price is set flush with column 30, over the description's end and over a "Presi" or
    // "Resi" put there above. 12.5 gives "Pz.Un.12.5", ten characters from column 21.
    if (c.PrezzoUnitarioSuRiga1 && c.TuttiIVuotiSuCorpoDoc && prezzo != 0 && rigaDescrizione(codice)) {
        const QString unitario = (QStringLiteral("Pz.Un.") + vb::Str(prezzo).trimmed()).left(30);
        descrizione.replace(30 - unitario.size(), unitario.size(), unitario);
    }
    return {sinistra(codice, 13), descrizione, sinistra(a.UnMis, 2)};
}

// The VAT code: deposits not charged go under the option's code or the article's with a "9" before.
QString codiceIva(const ContestoRigheVuoti& c, const ArticoloRigaVuoti& a, double prezzo, bool descrizione,
                  bool provaPrezzo)
{
    // The order decides: the option's code comes before the zero-price test, which only the first
    // format asks for. Without an option code, an article code "022" becomes "922".
    if (descrizione || c.AddebitoCauzioni)
        return destra(a.CodIva, 3);
    if (!c.CodIvaXNoAddCauz.isEmpty())
        return destra(u'9' + c.CodIvaXNoAddCauz, 3);
    if (provaPrezzo && prezzo == 0)
        return destra(a.CodIva, 3);
    return destra(u'9' + a.CodIva.right(2), 3);
}

QString chiudi(const QStringList& campi)
{
    // The NUL is a character of the QString and counts in its size.
    return campi.join(u'\t') + QChar(0);
}

}  // namespace

bool PrezzoEntraNellaRiga(double prezzo)
{
    // The finite test runs first, so Format never sees an infinity or NaN. The mask is that of the
    // first format, whose text is at least as long as the second's, so one test serves both.
    return std::isfinite(prezzo) && vb::Format(prezzo, schemaPrezzo(prezzo, kBasePrezzo)).size() <= 16;
}

QString Riga_Vuo_DaBolleFatture(const ContestoRigheVuoti& c, const ArticoloRigaVuoti& a, double prezzo,
                                const QString& codice, double quantita, const QString& testo30)
{
    const bool d = rigaDescrizione(codice);
    const QString& base = kBasePrezzo;
    // The widths are a contract with Riga_da_BolleFatt: with NcarQta 17 the quantity starts at
    // column 49, the amount at 105, the blank packages at 140 and testo30 at 144, counting the
    // TABs. Changing a width breaks those copies.
    QStringList campi = campiComuni(c, a, prezzo, codice, quantita);
    campi << (d ? destra(QStringLiteral(" "), c.NcarQta)
                : destra(vb::Format(quantita, QStringLiteral("##########0.00000")), c.NcarQta))
          << codiceIva(c, a, prezzo, d, true)
          << (d ? spazi(16) : destra(vb::Format(prezzo, schemaPrezzo(prezzo, base)), 16)) + spazi(2)
          << (d ? spazi(7) : QStringLiteral("   0,00")) << (d ? spazi(6) : QStringLiteral("  0,00"))
          << (d ? spazi(18) : importo(c, prezzo, quantita, QStringLiteral("#############,##0")))
          << sinistra(a.Campo7, 7) << (d ? spazi(7) : QStringLiteral("  0,000")) << spazi(3) << sinistra(testo30, 30)
          << spazi(20) << spazi(20) << spazi(1) << spazi(1)
          << spazi(19) + u'0' + spazi(8) + u'1' + spazi(55);
    return chiudi(campi);
}

QString Riga_Vuo_DaBolleDaImpegni(const ContestoRigheVuoti& c, const ArticoloRigaVuoti& a, double prezzo,
                                  const QString& codice, double quantita, const QString& testo30,
                                  int16_t spostamento)
{
    const bool d = rigaDescrizione(codice);
    const int s = spostamento;
    // Without a 0 in the units place, a price below 1 has no digit before its comma, unlike in the
    // first format.
    const QString base = QStringLiteral("############,###");
    const QString quantitaZero = QStringLiteral("##########0.00000");
    QStringList campi = campiComuni(c, a, prezzo, codice, quantita);
    // The references come from the current event text, one column further right for kind 5. Each
    // piece is padded, so a short or empty RigaDoc leaves blanks and the tail keeps its length.
    const QString riferimenti = destra(colonne(c.RigaDoc, s + 16, 3), 3) + destra(colonne(c.RigaDoc, s + 20, 1), 1) +
                                destra(colonne(c.RigaDoc, s + 22, 6), 6);
    // Riga_da_Bol_Fa_Impegni relies on these widths: quantity at 49, packages at 127, testo30 at
    // 135, amount at 271 and the 12-character zero quantity at 289. A description row carries
    // quantity 1 here, where the first format leaves it blank.
    campi << destra(vb::Format(d ? 1.0 : quantita, quantitaZero), 12) << spazi(8) << spazi(2) << QStringLiteral("0000")
          << (d ? spazi(16) : destra(vb::Format(prezzo, schemaPrezzo(prezzo, base)), 16))
          << (d ? spazi(7) : QStringLiteral("   0,00")) << (d ? spazi(6) : QStringLiteral("  0,00"))
          << sinistra(a.Campo7, 7) << (d ? spazi(7) : QStringLiteral("  0,000")) << spazi(3)
          << codiceIva(c, a, prezzo, d, false) << sinistra(testo30, 30) << spazi(20) << spazi(20) << spazi(1)
          << spazi(1)
          << spazi(19) + u'0' + QStringLiteral("       0") + u'1' + spazi(30) +
                 (d ? spazi(18) : importo(c, prezzo, quantita, QStringLiteral("#############,###"))) +
                 (d ? spazi(12) : destra(vb::Format(0, quantitaZero), 12)) + spazi(1) + riferimenti + spazi(3) +
                 sinistra(colonne(c.RigaDoc, s + 150, 8), 8) + QStringLiteral(" 1");
    return chiudi(campi);
}

QString RiepilogoVuoto(int32_t inCarico, int32_t presi, int32_t resiTotali)
{
    const auto colonna = [](int32_t v) { return destra(vb::Str(v), 7); };
    return colonna(inCarico) + colonna(presi) + (resiTotali == 0 ? QStringLiteral("  _____") : colonna(resiTotali)) +
           colonna(inCarico + presi - resiTotali) + u' ';
}

QString Formatta_Vl(const QString& testo)
{
    QString t = testo.trimmed();
    const qsizetype punto = t.indexOf(u'.');
    if (punto < 0)
        return t + QStringLiteral(",00");
    t[punto] = u',';
    // The added zero completes a single decimal and left(2) drops the surplus: "12.5" gives
    // "12,50" and "3.456" gives "3,45".
    t = t.left(punto + 1) + (t.mid(punto + 1) + u'0').left(2);
    if (t.startsWith(u','))
        t.prepend(u'0');
    return t;
}

QString RigaImportoPremi(const QString& etichetta, double importo)
{
    // Str writes the decimal point that Formatta_Vl looks for. Label and amount together fill the
    // 30 characters of a description.
    return sinistra(etichetta, 20) + destra(Formatta_Vl(vb::Str(importo)), 10);
}

}  // namespace cellarix::velmadoc
