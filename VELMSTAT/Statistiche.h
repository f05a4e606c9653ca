#pragma once
// The six sales statistics: the heading, the page routines, the causal check, the movement scan that
// adds the customer sales of two periods into rows, and the printing of the chosen statistic. The
// form collects its fields into Selezioni; the lines go to the output through Uscita.
#include "VELMSTAT/LettureAnagrafe.h"
#include "VELMSTAT/MappaIntera.h"
#include "platform/host/FileHost.h"
#include "platform/ui/Avanzamento.h"
#include "registers/Consultazioni.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace cellarix::velmstat {

class Assegnazioni;

inline const QString kTitolo = QStringLiteral("Stampa  Statistiche");
inline const QString kMascheraArticolo = QStringLiteral("*************");  // 13: every article code
inline const QString kNessunMovimento = QStringLiteral("Non Ci Sono Movimenti da stampare per il periodo selezionato");

enum Statistica : int16_t {
    Mensile = 0,
    Agenti = 1,
    CategorieClienti = 2,
    Prodotti = 3,
    AgenteProdotto = 4,
    CategoriaProdotto = 5,
};

// What the form holds when OK is pressed.
struct Selezioni {
    int16_t tstampa = Mensile;
    QString Deposito;  // the selected ComboDepositi item: code, a blank, description
    std::array<QString, 2> TData;   // texts as shown, 0 current period, 1 previous
    std::array<QString, 2> TDataF;
    std::array<int32_t, 2> DataIniziale{};  // AAAAMMGG
    std::array<int32_t, 2> DataFinale{};
    std::array<QString, 4> Filtro{QString(), QString(), QString(), kMascheraArticolo};
    bool StampaDesArt = false;
    bool EscludiFM = true;
    bool SoloArtVino = false;
    bool DaUltima = false;
};

// Where the lines go.
struct Uscita {
    std::function<void(QString&)> output_riga;
    std::function<bool()> stampante;        // the printer is the chosen device
    std::function<void()> nuovaPagina;      // the printer starts a new page
    ui::Avanzamento pannello;
    int16_t LunghezzaPagina = 66;
    int16_t MargineAlto = 0;
    int16_t MargineBasso = 0;
};

// Form-level state shared by the run and the statistics.
struct Stato {
    qintptr handle = 0;
    int32_t PMovMag = 0;
    QString CodDepSel;
    QString DesCau;
    QString TpCaus;
    int16_t Primst = 0;
    int16_t Cr = 0;
    int16_t npag = 0;
    int16_t TipoLettura = 0;  // LeggiCliFor: 0 by key, 1 first record, 2 next record
    int16_t Controparte = 0;
    int16_t OpQtIm = 0;
    int16_t OpVlIm = 0;
    std::array<QString, 11> TestataStampa;  // 1 to 10
};

// The causal check's outcome.
enum class EsitoCausale { Trovata, Scarta, Interrompi };

class Statistiche {
public:
    Statistiche(Stato& stato, const Selezioni& sel, Uscita& uscita, Assegnazioni* assegnazioni);

    // The ten heading lines of the chosen statistic; azienda is the company name.
    void PreparaIntestazione(const QString& azienda);
    void NuovaPagina();
    void FineStampa();
    // Reads the causal into DesCau, Controparte, OpQtIm, OpVlIm; tipo receives its type.
    EsitoCausale ControllaCausale(const QString& causale, int16_t& tipo);

    // The scan and the chosen statistic. Run-time errors end it with their message.
    void EsaminaMovMag();

    // A customer's name, address, postcode, town and province (107 characters) from the common master:
    // by the code, or the first or next record as TipoLettura says (which returns to 0 after them);
    // "Cliente non presente in anagrafica" when nothing was read.
    QString LeggiCliFor(const QString& codclfoc);

private:
    struct Tabelle;
    // What the checks of a movement leave to its addition.
    struct ClienteVisto;
    struct ArticoloVisto;
    struct Accettato {
        int32_t data = 0;  // DataReg
        int16_t tipo = 0;  // the causal's type
        ClienteVisto* cliente = nullptr;  // the movement's customer, until the next one is met
        ArticoloVisto* articolo = nullptr;  // and its article, as long
        bool dataInCifre = false;  // DataReg is eight digits, data their number
    };
    // What an accepted movement adds into its row.
    struct Somma {
        double qta = 0, valore = 0;  // signed as the causal and the reversal say
        int32_t riga = 0;
        int32_t data = 0;      // DataReg
        int16_t tipo = 0;      // the causal's type
        int16_t impegno = 0;   // a commitment's OpQtIm (1 adds, 2 takes away), 0 for none
    };
    void esamina(Tabelle& t);
    // Reads the first movement by key chiave into RecMovmag and starts the look-ups of the scan.
    void primoMovimento(int16_t chiave);
    // Starts the look-ups of a scan afresh.
    void iniziaConsultazioni();
    // The movements read by documents (key 2), as the statistics always read them; false when the
    // user stopped the run.
    bool esaminaPerDocumenti(Tabelle& t);
    // The same in the store's order (key 1) without a word, so that the rows, their order and every
    // sum come out as by documents: each addition made in the documents' order, or, a somme, added
    // as read while every addition is exact, as then no order changes a sum. Inesatta, with t as it
    // was, when an addition was not; DaRifare, with t as it was, when a movement would ask or would
    // move a scan by documents, or a read failed: the movements are then read by documents.
    enum class Esito { Fatta, Inesatta, DaRifare };
    Esito esaminaMuta(Tabelle& t, bool somme);
    bool accetta(Accettato& a, bool& interrompi);
    void accumula(const Accettato& a, Tabelle& t);
    // The row of the accepted movement in RecMovmag: a numeric key by its value when perValore,
    // else by its text.
    int rigaDi(const Accettato& a, Tabelle& t, bool perValore);
    Somma sommaDi(const Accettato& a, int riga) const;
    void aggiungi(Tabelle& t, const Somma& x) const;
    // nuova: the caller knows that no row holds the key yet.
    int trovaRiga(Tabelle& t, QStringView chiave, bool numerica, bool nuova = false);
    void caricaDaUltima(Tabelle& t);

    void scrivi(QString riga);
    // scrivi for the line built in linea_, which stays for the next one.
    void scriviLinea();
    void regola();
    void StampaMensile(Tabelle& t);
    void StampaAgenti(Tabelle& t);
    void StampaCategorie(Tabelle& t);
    void StampaProdotti(Tabelle& t);
    void StampaAgenteProdotto(Tabelle& t);
    void StampaCategoriaProdotto(Tabelle& t);
    // The value cells of row r after the line's first cells, inizio.
    void StampaRigaAssegnazioni(Tabelle& t, QStringView inizio, int r, float ass, float var, float assAP);
    void StampaRigaCategoria(Tabelle& t, QStringView inizio, int r);
    void aggiornaAssegnazioni(Tabelle& t, int r, float& ass, float& var, float& assAP);

    bool leggiArticolo(const QString& codice);
    QString nomeAnagrafe(const QString& codice);
    QString descrizioneGruppo(const QString& codice);
    QString descrizioneArticolo(const QString& codice);

    Stato& s;
    const Selezioni& sel;
    Uscita& out;
    Assegnazioni* ass;

    QByteArray RecMovmag, RecAngart, RecAnagra, RecClifor, RecGrpClFr, RecCaum;

    // Records read once per run: the scan meets the same causals, articles and customers over and over,
    // and nothing changes them while it runs. A missing causal is not kept: it is asked about each time.
    struct Letto {
        QByteArray immagine;
        bool trovato = false;
    };
    QHash<QString, QByteArray> causali_;
    QHash<QString, Letto> articoli_, anagrafiche_, clienti_;
    Letto leggi(QHash<QString, Letto>& cache, int16_t file, const QString& chiave, const QByteArray& richiesta);
    // The scan's reads of the three master files, started with it and again whenever what was read goes.
    LettureAnagrafe lettureArticoli_{host::file::ANGART}, lettureAnagrafe_{host::file::ANAGRA},
        lettureClienti_{host::file::CLIFOR};
    void iniziaLetture();

    // What the scan made of a causal, an article or a customer the first time it met it, kept by the
    // bytes of the movement that name it: the next movements with the same bytes are judged alike
    // without decoding, reading or formatting anything again.
    struct CausaleVista {
        QByteArray immagine;
        QString DesCau, TpCaus;
        int16_t tipo = 0, Controparte = 0, OpQtIm = 0, OpVlIm = 0;
    };
    struct ArticoloVisto {
        bool escluso = false;         // "-C" or "-D"
        bool fuoriMagazzino = false;  // "-M" or "-F"
        bool maschera = false;        // the article code filter lets it through
        bool letto = false;           // trovato and scartato hold the master's answer
        bool trovato = false;
        bool scartato = false;  // a bottle or, for wines only, an article without category
        bool immagineLetta = false;  // and immagine its record
        QByteArray immagine;
        // Its row in the rows numbered tabella, which its bytes alone decide (none: tabella 0).
        quint64 tabella = 0;
        int riga = 0;
        quint32 numero = 0;  // the number of these bytes (numeriArticoli_), 0 until asked for
    };
    struct ClienteVisto {
        QByteArray anagra, clifor;
        bool filtri = true;  // the filters on the customer's own fields let it through
        std::optional<QString> categoria;  // its row key's category, once a movement of it was added
        quint32 numeroCategoria = 0;       // and the number that stands for that text
        quint64 tabella = 0;  // as for an article, where its category is the key
        int riga = 0;
    };
    MappaIntera<CausaleVista> causaliViste_;  // by the code's three bytes
    QHash<QByteArray, ArticoloVisto> articoliVisti_;
    MappaIntera<ClienteVisto> clientiVisti_;
    // Numbers that stand one to one for an article's bytes and a category's text in the rows' compact
    // keys, kept for the run's life: a key made before what was seen went stays true.
    QHash<QByteArray, quint32> numeriArticoli_;
    QHash<QString, quint32> numeriCategorie_;
    quint32 numeroArticolo(ArticoloVisto& articolo, QByteArrayView byte);
    // Every article's verdict for a silent scan, by its key, read whole once the scan needs one
    // (none while they could not be read: each article is then read by itself).
    std::optional<QHash<QByteArray, bool>> articoliTutti_;
    bool articoliTuttiGuasti_ = false;
    void leggiTuttiArticoli();
    // The article's verdict from them; false when they could not be read.
    bool giudicaDaTutti(ArticoloVisto& articolo, QStringView codice, QByteArrayView byte);
    bool scartato(const QByteArray& articolo) const;
    // The article the movement before found: in the store's order a run of movements shares it. An
    // insertion moves the entries: it then points to the one inserted.
    ArticoloVisto* articoloVisto_ = nullptr;
    std::array<char, 13> codiceArticoloVisto_{};
    // The causal and the customer of the last movement a silent scan judged, whose records and texts
    // it copies once it ends rather than at every movement.
    const CausaleVista* causaleVista_ = nullptr;
    const ClienteVisto* clienteVisto_ = nullptr;
    // What was read and made of it holds while the store proves that nothing was committed since the
    // run began; otherwise it goes, and is read again. Checked between movements.
    registri::Consultazioni consultazioni_;
    quint64 generazione_ = 0;
    quint64 archivioVerificato_ = 0;  // host::GenerazioneArchivio at the last full check
    void verificaLetti();
    void verificaTutto(quint64 archivio);
    QString linea_;   // the value line being built
    QString inizio_;  // its first cells
    quint32 esaminati_ = 0;  // movements of the deposit examined, for the panel
    bool muta_ = false;      // the scan goes in the store's order and asks nothing
    bool daRifare_ = false;  // a silent scan met a movement that would ask or move a scan by documents
    QString deposito_;  // the selected deposit as its field holds it
    std::optional<QByteArray> depositoByte_;  // and as its bytes, when they decode to it
    std::array<QString, 3> filtri_;  // the first three filters, trimmed
};

// The pieces of a heading, for the form's tests and the run.
QString RigaRegola(int16_t statistica, bool descrizioni);

}  // namespace cellarix::velmstat
