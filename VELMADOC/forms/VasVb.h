#pragma once
// The add-on's main form "VasVb": it carries the host control and, while the empties management is
// on, the button "ok_vuo". The form's load prepares the options and the host files once; the
// control's row events classify each body row from its causal and give it back to the host.
#include "VELMADOC/Misure.h"
#include "VELMADOC/Quantita.h"
#include "VELMADOC/Righe.h"
#include "VELMADOC/VuotiRighe.h"
#include "VELMADOC/VuotiStore.h"
#include "platform/control/Vasocx32.h"

#include <QByteArray>
#include <QWidget>

#include <array>
#include <memory>

class QPushButton;

namespace cellarix::velmadoc {

inline const QString kTitolo = QStringLiteral("VasVb");

class VasVb : public QWidget {
    Q_OBJECT
public:
    explicit VasVb(QWidget* parent = nullptr);

    control::Vasocx32& controllo() { return *Vasocx321; }
    // The form's load: options, host files, the empties database.
    void Form_Load();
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
    int16_t RichiestaVuoti = 0;  // 1 while an empties calculation is asked for

private:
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
    int16_t CercaInListaVuoti(const QString& codice);
    QString LeggiParametriAZ7();
    void LeggiRigheDocumento();
    void SmistaRigaPerTipoInput(QString& testo, const QString& codice);
    void CreaRigaCorpoXp(QString& RigaCorpo, QString& RigaDoc, int16_t riga);
    void AzzeraTabelleRighe();
    QString codiceRiga(const QString& testo) const;

    // ---- the empties side (VasVbVuoti.cpp) ----
    void ApriFilesVuoti();
    void ChiudiFilesVuoti();
    // An empties database that failed while read in an event: told (the file, the cause) and the
    // management turned off, so that nothing more is read from it or stored in it.
    void ArchivioVuotiIllegibile(const db::DbError& e);
    void aggiorna_db_vuoti();
    void AzzeraVuoti();
    void DecidiNuovoOVariato();
    bool TestataEsistente();
    void DopoSmistamento();
    void InsertRiga();
    void CreaVettoreVuoti();
    void ok_vuo_Click();
    void CalcolaVuoti();
    void TogliRigheVuotiPrecedenti();
    void CreaRigheMovVuoti();
    bool ScriviRigaVuoti(int indice, const QString& codice, const ArticoloRigaVuoti& articolo, double prezzo,
                         double quantita, const QString& testo30, const RigaVuoti* linea, bool intestazione);
    void Elabora_Premi();
    double LeggiListino(const QString& codice, const QString& listino);
    void Crea_Righe_Sit_Premi(double importo);
    bool tabVuotiPiena();

    control::Vasocx32* Vasocx321 = nullptr;
    QPushButton* ok_vuo = nullptr;
    qintptr h_ = 0;
    bool caricato_ = false;
    bool fileAperti_ = false;

    int16_t FunzioneDocumento = 0;
    QString ChiaveDocumento;
    int16_t RigheImpegniLette = 0;
    int16_t VuotiCalcolati = 0;
    bool documentoDeciso_ = true;  // new or changed was decided for the document of event 12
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
    // Per document row: [0] the empty a written empties row delivers, [1] the article code, [2] the
    // quantity, [3] the pieces per package (or the empties taken).
    std::array<std::array<QString, 4>, 101> RigheDati{};

    // The empties side's state.
    std::unique_ptr<db::Database> dbVuoti_;
    VettoreVuoti vettoreVuoti_;
    CalcoloVuoti calcolo_;              // the document's last confirmed empties calculation
    bool calcoloConfermato_ = false;
    bool calcoloAnnullato_ = false;      // a later calculation was cancelled: the confirmed one stands
    double premiCalcolo_ = 0;            // the premium of the confirmed calculation
    double ImportoPremi = 0;
    int16_t EsitoDialogoVuoti = 0;
    int16_t righeComposte_ = 0;          // rows composed by the running calculation
    QList<int16_t> righeVuotiScritte_;   // body rows the confirmed calculation wrote
    QList<int16_t> datiVuotiScritti_;    // and their entries of RigheDati
    int16_t ultimaScritta_ = -1;         // the last body row the running calculation wrote
    int16_t baseVuoti_ = -1;             // UltimaRiga before they were written, and after
    int16_t fineVuoti_ = -1;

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
    void PezziDaArticolo(const QString& codice, const QString& quantita);
    // The customer of the document, from the host field of the document kind.
    void LeggiCliente();
    // The quantity and pieces of the commitment's row last read (forms/VasVbImpegni.cpp).
    void EstraiQtaRiga();
    QByteArray rigaOrdine_;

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
