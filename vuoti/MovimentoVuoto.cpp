/*
 * Lays one movement out as fixed-width text, writing one field after another at its own offset in
 * a 400-byte row. RigaMovimentoVuoto first settles the numbers, then takes descriptions, unit and
 * VAT code from the article image through a Record and hands the pieces to metti. The fields do
 * not overlap and nothing is kept between calls.
 */
#include "vuoti/MovimentoVuoto.h"

#include "shared/codec/Cp1252.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "shared/text/VbText.h"

#include <cmath>

namespace cellarix::servizivuoti {

namespace {

// The text is padded or cut to larghezza before it replaces as many bytes, so the row keeps its
// length and later offsets stay right.
void metti(QByteArray& riga, int offset, int larghezza, const QString& testo)
{
    riga.replace(offset, larghezza, cp1252::encode(vb::padCut(testo, larghezza)));
}


}  // namespace

QString TestoConSegno(double valore)
{
    return vb::Str(valore);
}

QByteArray RigaMovimentoVuoto(const DatiMovimentoVuoto& d, const QByteArray& articolo)
{
    // Bytes 233-311, 341-349 and 387-399 are written by no call and stay NUL, unlike the fields
    // given an empty text, which become blanks.
    QByteArray r(400, '\0');
    const double valore = d.valore == 0 ? 1 : d.valore;
    const double quantita = std::abs(d.quantita);
    const QString data = d.data.trimmed();
    const rec::Record a(rec::RecAngart::type, articolo);
    metti(r, 0, 3, d.deposito);
    metti(r, 3, 13, d.codice);
    metti(r, 16, 8, data);
    metti(r, 24, 3, d.causale);
    metti(r, 27, 6, d.numero);
    metti(r, 33, 1, (u' ' + d.tipo).right(1));
    metti(r, 34, 15, TestoConSegno(quantita));
    metti(r, 49, 15, TestoConSegno(valore));
    metti(r, 64, 1, QStringLiteral("1"));
    metti(r, 65, 6, d.cliente);
    metti(r, 71, 6, QString());
    metti(r, 77, 3, QStringLiteral("111"));
    metti(r, 80, 4, QString());
    metti(r, 84, 30, a.get(rec::RecAngart::DescrArt));
    metti(r, 114, 30, a.get(rec::RecAngart::DescrArt2));
    metti(r, 144, 1, QString());
    metti(r, 145, 6, d.cliente);
    metti(r, 151, 8, data);
    metti(r, 159, 1, d.quantita < 0 ? QStringLiteral("2") : QStringLiteral("1"));
    metti(r, 160, 5, QString());
    metti(r, 165, 2, a.get(rec::RecAngart::UnMisPrinc));
    metti(r, 167, 8, QStringLiteral("1"));
    metti(r, 175, 14, QString());
    // A zero quantity has no unit value: it stays 0 rather than divide by it.
    metti(r, 189, 15, TestoConSegno(quantita != 0 ? std::abs(valore / quantita) : 0));
    metti(r, 204, 7, QString());
    metti(r, 211, 3, a.get(rec::RecAngart::CodIvaArt));
    metti(r, 214, 19, QString());
    metti(r, 312, 15, TestoConSegno(valore));
    metti(r, 327, 12, QStringLiteral("1"));
    metti(r, 339, 2, QString());
    metti(r, 350, 37, QString());
    return r;
}

}  // namespace cellarix::servizivuoti
