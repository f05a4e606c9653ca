// The main form's side of the row dialogs: which dialog a row's input type opens, and the rows the
// confirmed dialogs add under the article row.
#include "VELMADOC/forms/FormCantina.h"
#include "VELMADOC/forms/FormMisure.h"
#include "VELMADOC/forms/FormProva.h"
#include "VELMADOC/forms/VasVb.h"
#include "VELMADOC/VuotiStore.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/records/Records.h"
#include "vuoti/Servizi.h"

namespace cellarix::velmadoc {

using servizivuoti::OpzioniCantina;

ArticoloRiga VasVb::articoloRiga() const
{
    rec::Record a(rec::RecAngart::type, articolo_);
    return {float(ValoreUnitarioArticolo), a.get(rec::RecAngart::ArtConfezione) == QLatin1String("1"),
            a.get(rec::RecAngart::ContrSuCont) == QLatin1String("1")};
}

OpzioniRiga2 VasVb::opzioniRiga2() const
{
    return {PosizionePezziRiga2, OpzioniCantina.SeparatorePezzi, OpzioniCantina.StampaTotLitriSuRiga2 == QLatin1String("SI"),
            OpzioniCantina.PezziSuRiga2SeArtConf != QLatin1String("NO")};
}

void VasVb::RigaNuovaConfermata()
{
    if (RigaInVariazione != 0)
        return;
    // The rows a dialog adds go below the last row of the document: a new row past the last one
    // known moves it there, or they would be written over the rows of an earlier article.
    if (UltimaRiga < RigaCorrente)
        UltimaRiga = RigaCorrente;
    else if (RigaCorrente == 0)
        RigaCorrente = static_cast<int16_t>(UltimaRiga + 1);
}

bool VasVb::DialogoRiga()
{
    // A new row's quantity is the one typed in it, not the one an earlier row left.
    if (RigaInVariazione == 0 && TipoInput >= 2 && TipoInput <= 4)
        QtaRiga = colonne(RigaDoc, ColonneDiTipo(TipoDocumento).quantita, ColonneDiTipo(TipoDocumento).larghezzaQuantita)
                      .trimmed();
    switch (TipoInput) {
    case 0:
    case 1: {
        FormProva form_prova(*this);
        return form_prova.exec() == QDialog::Accepted;
    }
    case 2: {
        FormCantina FORM_CANTINA(*this);
        // Rows are written for an operation confirmed now, never from an earlier row's fields.
        if (FORM_CANTINA.exec() != QDialog::Accepted)
            return false;
        CreaRigheMovCantina();
        return true;
    }
    case 3:
    case 4: {
        FormMisure FORM_MISURE(*this);
        if (FORM_MISURE.exec() != QDialog::Accepted)
            return false;
        ComponiRigheMisure();
        return true;
    }
    case 5:
        ScriviPezziRiga2();
        return true;
    default:
        return false;
    }
}

void VasVb::ScriviPezziRiga2()
{
    if (velmadoc::ScriviPezziRiga2(RigaDoc, TipoDocumento, opzioniRiga2(), articoloRiga()))
        RigaNuovaConfermata();
}

void VasVb::ComponiRigheMisure()
{
    if (StatoDocumento == 2)
        return;
    const QString codice = StampaMisureSuFattura == 1 ? QStringLiteral("-D") : QStringLiteral("-C");
    int16_t scritte = 0;
    bool misure = false;
    for (int k = 0; k <= 8; ++k) {
        QString testo;
        if (k <= 7) {
            LineaMisura& riga = MisureRighe[k];
            for (QString* t : {&riga.base, &riga.altezza, &riga.profond})
                if (t->isEmpty())
                    *t = QStringLiteral("0");
            testo = TestoMisura(riga);
            misure = misure || !testo.isEmpty();
        } else if (misure) {
            testo = QString(30, u'*');
        }
        if (testo.trimmed().isEmpty())
            continue;
        ++scritte;
        Vasocx321->ScriviRiga(RigaCorpoDescrizione(codice, testo, QString()), int16_t(UltimaRiga + k + 2));
        RigaCorrente = int16_t(UltimaRiga + scritte);
    }
    UltimaRiga = int16_t(UltimaRiga + scritte + 1);
    StatoDocumento = 1;
}

void VasVb::CreaRigheMovCantina()
{
    if (StatoDocumento == 2)
        return;
    int16_t scritte = 0;
    for (int k = 0; k <= 13; ++k) {
        if (k == 1)
            DescrizioneCantina = DatiCantinaRiga.dati[1].trimmed();
        const QString testo = TestoRigaCantina(DatiCantinaRiga, k);
        if (testo.trimmed().isEmpty())
            continue;
        ++scritte;
        Vasocx321->ScriviRiga(RigaCorpoDescrizione(QStringLiteral("-C"), testo, ChiaveRigaCantina(k, CodArtRiga)),
                              int16_t(UltimaRiga + k + 2));
        RigaCorrente = int16_t(UltimaRiga + scritte);
    }
    UltimaRiga = int16_t(UltimaRiga + scritte);
    StatoDocumento = 1;
}

void VasVb::LeggiParRegVin()
{
    LeggiTabellaMosti(PercorsoTabellaMosti(PercorsoDbVuoti()), TabellaMosti);
}

void VasVb::LeggiCliente()
{
    if (IdCampoCliente == 0)
        IdCampoCliente = TipoDocumento == 4 ? 237 : TipoDocumento == 5 ? 238 : 225;
    char buffer[30] = {};
    const long n = control::SendMessageA(control::GetDlgItem(FinestraDocumento, IdCampoCliente), control::WM_GETTEXT,
                                         30, buffer);
    CodiceCliente = cp1252::decode(QByteArrayView(buffer, n));
    // A registration read for an earlier customer is not this one's.
    EstremiCCIAACliente = QString(20, u' ');
    RagioneSocialeCliente = LeggiRagioneSociale(h_, CodiceClienteSeiCifre(CodiceCliente), &EstremiCCIAACliente);
}

}  // namespace cellarix::velmadoc
