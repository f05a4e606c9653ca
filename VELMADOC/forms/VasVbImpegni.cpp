// The rows of a document made from commitments: the commitment's rows read from the host's orders
// into the per-row table once per document, with the quantity and pieces each one carries.
#include "VELMADOC/forms/VasVb.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"
#include "vuoti/Servizi.h"

#include <QtEndian>

namespace cellarix::velmadoc {

using servizivuoti::OpzioniCantina;

namespace {

// Fields of an order row without a name in the record type.
constexpr int kDescrizione2 = 137;  // 30 characters
constexpr int kColli = 214;         // 16-bit whole number
constexpr int kStato = 220;         // "E" rows are skipped, "P" rows carry no quantities

QString testoImmagine(const QByteArray& immagine, int offset, int larghezza)
{
    return cp1252::decode(QByteArrayView(immagine).sliced(offset, larghezza));
}

}  // namespace

void VasVb::LeggiRigheDocumento()
{
    if (RigheImpegniLette == 1)
        return;
    RigheImpegniLette = 1;
    const QString sezione =
        TipoDocumento == 4 ? QStringLiteral("Bolla da impegni") : QStringLiteral("Fattura da impegni");
    const int scarto = LeggiStringaIni(QStringLiteral("Da impegno"), QString(), sezione,
                                       CartellaWindows + QStringLiteral("vastro.ini"))
                                   .toUpper() == QLatin1String("NO")
                           ? 1
                           : 0;
    // The rows are read until the first one missing. Only the orders' own reads count: the article
    // and empties look-ups between them leave codes of their own, and so did the host's last call.
    int n = 1;
    for (bool letta = true; letta; ++n) {
        using namespace rec::RecOrdineR;
        rec::Record riga(type);
        riga.set(InizioRec, u" ");
        riga.set(TipoRecOrd, u"R");
        riga.set(TipoOrd, ChiaveDocumento.mid(0, 1));
        riga.set(DepOrd, ChiaveDocumento.mid(4, 3));
        riga.set(SerieOrd, ChiaveDocumento.mid(8, 1));
        riga.set(NumOrd, ChiaveDocumento.mid(10, 6));
        riga.set(RigaOrd, QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
        host::LetturaEqRec32(h_, host::file::ORDINI, 1, riga.image(), 0);
        letta = host::SpGetErcode() == host::ErcodeFatto;
        if (!letta || testoImmagine(riga.image(), kStato, 1) == QLatin1String("E"))
            continue;
        rigaOrdine_ = riga.image();
        EstraiQtaRiga();
        RigaDoc = riga.get(CodArt);
        colonne_.PuntArt = 1;
        RigaCorrente = static_cast<int16_t>(n - scarto);
        InsertRiga();
    }
    UltimaRiga = static_cast<int16_t>(n - 1);
}

void VasVb::EstraiQtaRiga()
{
    rec::Record riga(rec::RecOrdineR::type, rigaOrdine_);
    const QString codice = riga.get(rec::RecOrdineR::CodArt).trimmed();
    if (codice == QLatin1String("-C") || codice == QLatin1String("-D") || codice == QLatin1String("-F"))
        return;
    const double quantita = riga.get(rec::RecOrdineR::QtaOrdinata);
    const int16_t colli = qFromLittleEndian<int16_t>(rigaOrdine_.constData() + kColli);
    const QString testoQuantita = vb::Str(quantita).trimmed();
    const QString riga2 = testoImmagine(rigaOrdine_, kDescrizione2, 30);
    const bool stato = testoImmagine(rigaOrdine_, kStato, 1) == QLatin1String("P");
    switch (TipoInput) {
    case 1:
        QtaRiga = FormaPuntoDecimale(testoQuantita);
        PezziRiga = QString::number(colli);
        ArticoloVuoto = CercaInListaVuoti(codice) == 0 ? 1 : 0;
        return;
    case 2: case 3: case 4:
        QtaRiga = testoQuantita;
        return;
    case 0: case 5: case 7:
        break;
    default:
        return;
    }
    if (CercaInListaVuoti(codice) == 0) {
        ArticoloVuoto = 1;
        QtaRiga = testoQuantita;
        PezziRiga = QStringLiteral("1");
        return;
    }
    const int c = PosizionePezziRiga2;
    const auto daRiga2 = [&] {
        QtaRiga = colonne(riga2, c, 9).trimmed();
        if (QtaRiga.isEmpty())
            QtaRiga = QStringLiteral("0");
        QtaRiga = FormaPuntoDecimale(QtaRiga);
        PezziRiga = colonne(riga2, c + 11, 3).trimmed();
    };
    if (TipoDocumento != 4 && TipoDocumento != 5) {
        daRiga2();
    } else {
        if (stato) {
            QtaRiga = PezziRiga = QStringLiteral("0");
        } else if (TipoInput != 7) {
            daRiga2();
        } else {
            PezziRiga = QStringLiteral("1");
            QtaRiga = OpzioniCantina.VuotiUgualeAiColli == QLatin1String("SI") ? QString::number(colli) : testoQuantita;
        }
        if (QtaRiga.isEmpty())
            QtaRiga = QStringLiteral("0");
        QtaRiga = FormaPuntoDecimale(QtaRiga);
    }
    PezziDaArticolo(codice, testoQuantita);
}

}  // namespace cellarix::velmadoc
