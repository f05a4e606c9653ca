#pragma once
// The add-on's main form "VasVb": it carries the host control and, while the empties management is
// on, the button "ok_vuo". The form's load prepares the options and the host files once; the
// control's row events classify each body row from its causal and give it back to the host.
#include "VELMADOC/Misure.h"
#include "VELMADOC/Quantita.h"
#include "VELMADOC/Righe.h"
#include "platform/control/Vasocx32.h"

#include <QByteArray>
#include <QWidget>

#include <array>

class QPushButton;

namespace cellarix::velmadoc {

inline const QString kTitolo = QStringLiteral("VasVb");

class VasVb : public QWidget {
    Q_OBJECT
public:
    explicit VasVb(QWidget* parent = nullptr);

    control::Vasocx32& controllo() { return *Vasocx321; }
    // False when the load could not complete: the program ends.
    bool caricato() const { return caricato_; }

    // The load's and the rows' state, for tests.
    int16_t GestioneVuotiAttiva = 0;
    int16_t PosizionePezziRiga2 = 1;
    QString ParametriPVN;
    QString IntestazioneVuoti1;
    QString IntestazioneVuoti2;
    int16_t TipoDocumento = 0;
    int16_t TipoInput = 0;
    QString QtaRiga;
    QString PezziRiga;
    int16_t StatoDocumento = 0;

private:
    void Form_Load();
    void EventoApertura9(control::Hwnd finestra);
    void EventoChiusura10(control::Hwnd finestra);
    void EventoDocumento12(int16_t numero, const QString& testo);
    void EventoDocumento13(int16_t numero, const QString& testo);
    void EventoDocumento14(int16_t numero, const QString& testo);
    void RigaEliminata(int16_t riga);
    void EventoRiga22(control::Hwnd finestra, int16_t riga, const QString& testo);
    void EventoRiga16(control::Hwnd finestra, int16_t riga, QString* testo);
    void VariazioneRiga(control::Hwnd finestra, int16_t riga, QString& testo, bool confermata);
    void EventoRiga25(control::Hwnd finestra, int16_t riga, const QString& testo);

    // Steps the handlers of new rows share: false when the row is not for the add-on.
    bool InizioNuovaRiga(control::Hwnd finestra, int16_t riga, const QString& testo);
    void QuantitaNuovaRiga(bool soloColli);
    void QuantitaVariazione(const QString& testo);

    int16_t LeggiTipoInput();
    bool ExistArticolo(const QString& codice);
    int16_t CercaInListaVuoti(const QString& codice) const;
    QString LeggiParametriAZ7();
    void LeggiRigheDocumento();
    void SmistaRigaPerTipoInput(QString& testo, const QString& codice);
    void CreaRigaCorpoXp(QString& RigaCorpo, QString& RigaDoc, int16_t riga);
    void AzzeraTabelleRighe();
    QString codiceRiga(const QString& testo) const;

    control::Vasocx32* Vasocx321 = nullptr;
    QPushButton* ok_vuo = nullptr;
    qintptr h_ = 0;
    bool caricato_ = false;
    bool fileAperti_ = false;

    int16_t FunzioneDocumento = 0;
    QString ChiaveDocumento;
    int16_t RigheImpegniLette = 0;
    int16_t VuotiCalcolati = 0;
    QString UltimoDocLettera;
    int32_t UltimoDocNumero = 0;
    control::Hwnd FinestraRiga = 0;
    control::Hwnd FinestraDocumento = 0;
    int16_t RigaCorrente = 0;
    int16_t UltimaRiga = -1;
    int16_t RigaInVariazione = 0;
    int16_t ArticoloVuoto = 0;
    int16_t IdCampoCausale = 0;
    int16_t PosizioneTipo = 2;
    QString RigheStacco;
    ColonneRiga colonne_;
    QString RigaDoc;
    QByteArray articolo_;  // the article record ExistArticolo read last
    double ValoreUnitarioArticolo = 0;
    std::array<std::array<QString, 2>, 101> RigheDati{};

    // ---- the row dialogs (forms/FormProva, FormMisure, FormCantina) and the rows they add
    //      (forms/VasVbDialoghi.cpp) ----
    friend class FormProva;
    friend class FormMisure;
    friend class FormCantina;
    // The dialog of the row's input type (0-5); false when nothing was confirmed.
    bool DialogoRiga();
    void RigaNuovaConfermata();
    ArticoloRiga articoloRiga() const;
    OpzioniRiga2 opzioniRiga2() const;
    void ComponiRigheMisure();
    void CreaRigheMovCantina();
    void ScriviPezziRiga2();
    void LeggiParRegVin();
    QString LeggiRagioneSociale(qintptr h, const QString& codice);
    // The customer of the document, from the host field of the document kind.
    void LeggiCliente();

    int16_t RichiestaVuoti = 0;
    int16_t IdCampoCliente = 0;
    QString CodiceCliente;
    QString RagioneSocialeCliente;
    QString EstremiCCIAACliente;
    QString CodArtRiga;
    Misure MisureRighe;
    int16_t StampaMisureSuFattura = 0;
    DatiCantina DatiCantinaRiga;
    QString DescrizioneCantina;
    std::array<QString, 201> TabellaMosti;
};

}  // namespace cellarix::velmadoc
