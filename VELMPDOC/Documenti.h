#pragma once
// The delivery-note printing without widgets: the main form's fields as the logic reads them, the
// document search, the host record readers, the print modules and their line parser, the template
// variables, the body rows and the print pass.
#include "VELMPDOC/Testi.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <sys/stat.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cellarix::velmpdoc {

inline const QString kTitolo = QStringLiteral("Stampa  Documenti di Trasporto di Vastro");

// The main form's fields and captions as the logic reads and writes them.
struct Maschera {
    int TipoDoc = 0;  // 0 "Bolla" (TBOLLE), 1 "Fat.-Reg.Iva" (TFATTU)
    QString AlfaBolla, NumeroBolla, AlfaFattura, NumeroFattura;
    QString DataFattura = QStringLiteral("  /  /    ");
    QString RegIvaV;
    QString Cod_Cli, Descr_Cli, CausaleMag, DesCauMag, Data_Bolla;
    int tstampa = 0;  // 0 "DAA ", 1 "DAS", 2 "DDT", 3 "DOCO"
    bool Etichette = false;
    QString Modulo = QStringLiteral("000");
    QString Gruppo, Sottogruppo;
    bool EsclusoGruppoMerc = false;
    bool SoloArtVino = true;
    bool XNomenclatura = false;
    int dstampa = 0;  // 0 printer, 1 preview, 2 text file
    QStringList depositi;  // items of ComboDepositi
    int depositoScelto = 0;
};

struct RigaCorpo {
    QString CodArt, CodNomenclatura, DescrRiga1, DescrRiga2, DescrNomencl1, DescrNomencl2, UnMisRiga, UnMisSecondaria;
    double Quantita = 0;
    double Colli = 0;
    int16_t PezziPerCollo = 0;
    double QtaSecondaria = 0;
    float PesoNetto = 0;
    float PesoLordo = 0;
    double GradoAlcolico = 0;
    double Moltiplicatore = 0;
    QString Colore;
};

// Where the print pass writes: one line, a new printer page, a printer font style. A line is
// handed over as Windows-1252 bytes to rigaByte when it is set, else as text to riga.
struct Uscita {
    std::function<void(QString&)> riga;
    std::function<void(QByteArrayView)> rigaByte;
    std::function<void()> nuovaPagina;
    std::function<void(const QString&)> carattere;
};

class Documenti {
public:
    explicit Documenti(qintptr h);

    qintptr h;
    Maschera m;
    // Asks the form to give the focus to the control of that name.
    std::function<void(const QString&)> fuoco;

    // Program state.
    std::array<QString, 41> DatiTrasporto;
    std::array<QString, 101> TabellaZoneViticole;
    std::array<QString, 101> TabellaNomenclature;
    QStringList categorie;  // 13-character code and 30-character description of each wine category
    int16_t NCatVin = 900;
    int16_t PosPezzi = 1;
    QString StTotLitri = QStringLiteral("NO");
    QString StPezzi = QStringLiteral("SI");
    int16_t StXNom = 0;
    QString Percorso_dbvuoti;
    QString DepLav, CodDepSel, DesCau, TpCaus;
    int16_t PrimRic = 0;
    int16_t PMovMag = 0;
    int16_t npag = 0;
    // True once a search found the document that Cod_Cli shows, until the next search.
    bool documentoTrovato = false;

    // Record buffers.
    std::array<QByteArray, 4> azienda;  // AZ1 .. AZ4
    QByteArray RecTBolle, RecTFattu, RecAnagra, RecClifor, RecSede, RecTPagame, RecBanca, RecValuta, RecZona,
        RecNazione, RecVettore, RecDeposito, RecMovmag, RecAngart, RecCodIva, RecParPCG, RecLingua;

    QStringList RigheModulo;  // [0] unused
    std::array<RigaCorpo, 101> RigheCorpo;
    QStringList OrdMovMag;
    // The rows the scan of the document read, in row order: printed from here, not read again.
    std::vector<QByteArray> righeLette;

    // Start-up.
    // The print options of cantinaIni; the message that names the file when it is there and cannot
    // be read (the options then keep their defaults), else empty.
    [[nodiscard]] QString LeggiPosRiga(const QString& cantinaIni);
    QString LeggiDatiAzienda();
    void InitCatForTap();
    void PulisciOrdinamento();
    // The deposit record of DepLav; false when it is missing.
    bool LeggiDeposito();

    // Document search; ControllaCausale gives the causal's sign, 0 (go on) or 9999 (stop).
    void RicercaDoc();
    int16_t ControllaCausale(const QString& causale);

    // Readers: missing records leave a blank buffer.
    bool LeggiArticolo(const QString& codice);
    QString LeggiAnagrafica(const QString& codclfoc);
    QString LeggiCliFor(const QString& codclfoc, const QString& indclfoc);
    QString LeggiSediClFo(const QString& codclfoc, const QString& IndSede, const QString& codsede);
    void LeggiPagamento(const QString& CodPag);
    void LeggiRecBanche(const QString& banca, const QString& agenzia);
    void LeggiRecNazio(QString& codice);
    void LeggiRecTIva(const QString& codice);
    void LeggiRecValute(const QString& codice);
    void LeggiParamCOGE();
    void LeggiRecZone(const QString& CodiceZona, const QString& sottozona);
    void LeggiRecSped(const QString& tipo, const QString& codice);
    // Text Punt of the language: the slot of the record read that holds it.
    int16_t LeggiRecLingue(const QString& codice, int16_t Punt);

    QString CercaCatVino(const QString& CodCat) const;

    // Print modules. The module of the current choices: its Windows path.
    QString FileModulo();
    // Errore 1 when the module is missing, unreadable, empty or malformed (the user has been told).
    void Verifica_ApreFileImg(int16_t& Errore, int16_t Chiude, int16_t& NrigheModulo);
    // Why the module of the current choices cannot print, for the user; empty when it can. righe
    // receives its lines.
    QString ControllaModulo(QStringList* righe = nullptr);
    // The lines of the module the form has just checked for the print it starts: that print lays
    // them out without reading the module again.
    std::optional<QStringList> moduloControllato;
    void EsaminaRiga(QString riga, QString& RigaSt, int16_t& NrigheCorpo, int16_t& NrigheMovim,
                     QString& AltriParCor, int16_t RigadaStampare, int16_t Solo98, const Uscita& uscita);

    // The print of the document found; false when nothing was printed.
    bool EsaminaMovMag(const Uscita& uscita);

    // One template variable: the field's values and the line's state. The options are single
    // characters of the module (0 when absent); the fill character as its Windows-1252 byte.
    struct CampoV {
        int16_t var = 0;
        int16_t Ncv = 0;
        char Allinea = 0;     // 'L', 'R'
        char CarRiempi = ' ';
        bool SepMiglia = false;
        char SopprZero = 0;   // '0', '#'
        bool conDecimali = false;
        int16_t Decimali = 0;
        bool segno = false;   // the minus after the number
        int16_t Okv = 0;
    };
    struct StatoRiga {
        int16_t VarPre = 0, TotCar = 0, Nparte = 0;
        int16_t Flag = 0;
        bool Nflag = false;
        QByteArray CostPostFlag;
        int16_t OkStCost = 0;
    };
    // Appends the variable's text to out, as Windows-1252 bytes.
    void SostituisceVariabile(CampoV c, StatoRiga& st, int16_t RigadaStampare, QByteArray& out);
    // A variable field of a module line, marks included, as read: valido when it names a variable
    // (0: letterale, the text it prints, as Windows-1252 bytes).
    struct CampoLetto {
        bool valido = false;
        CampoV c;
        QByteArray letterale;
    };
    CampoLetto campoV(const QString& campo);

private:
    // The fuzz target of the print modules reads a module's lines as the print pass compiles them.
    friend struct ProvaModuli;
    bool leggiTabella(QByteArray& buffer, int16_t file, const QString& tipo, const QString& codice);
    // ripetibile, when given, says whether the same key would give the same buffer again while the
    // store keeps its mark (what was read did not depend on the buffer's own bytes).
    bool leggi(QByteArray& buffer, int16_t file, int16_t chiave = 1, bool* ripetibile = nullptr);
    // What the reads by key gave while the store stayed as it was: a note reads its customer,
    // articles and tables again for every variable that prints from them, and the next note the
    // same ones. By file, key number, buffer length and key.
    struct Letto {
        bool trovato;
        QByteArray immagine;
    };
    QHash<QByteArray, Letto> letti_;
    // The module checked last, with the state of its file when it was read.
    struct ModuloLetto {
        QString nome, risolto;
        struct stat stato {};
        QString rifiuto;
        QStringList righe;
    };
    ModuloLetto modulo_;
    // The module's file as FileModulo gave it last, for the choices it gave it for.
    struct FileDelModulo {
        bool valido = false;
        QString modulo;
        bool etichette = false;
        int tstampa = 0;
        QString percorso, file;
    } fileModulo_;
    QString fileModulo();
    quint64 generazioneLetti_ = 0;  // the store's mark, as its number, that letti_ was read under
    QHash<QString, CampoLetto> campiV_;  // the fields read, by their text
    // Room the variables lay their texts out in, kept from one to the next.
    QByteArray valore_, prefissato_, formattato_;
    // The six digits of the code asked last: a note's variables ask again and again for its customer's.
    struct SeiCifre {
        QString codice, cifre;
    };
    std::array<SeiCifre, 2> seiCifre_;  // a note asks for its customer's and its transporter's
    const QString& seiCifreDi(const QString& codice);
    // The party records read last (a note's customer and transporter): the code, the store's mark
    // number and the buffer's length then, and what the buffer held after.
    struct AnagraficaLetta {
        QString codice;
        quint64 generazione = 0;
        qsizetype lunghezza = -1;
        bool trovata = false;
        QByteArray immagine;
    };
    std::array<AnagraficaLetta, 2> anagraficheLette_;
    size_t anagraficaVecchia_ = 0;  // the slot written next
    // LeggiAnagrafica without the name it gives: whether the record was found.
    bool anagrafica(const QString& codclfoc);
    // LeggiRecSped for the code as the header's bytes.
    void leggiSped(char tipo, QByteArrayView codice);
    // A module line read once into what it prints: literal runs and fields in their order, and how
    // the line ends.
    struct Pezzo {
        enum Tipo : uint8_t { Letterale, V, L, F, P, S } tipo = Letterale;
        QByteArray testo;  // Letterale
        CampoLetto campo;  // V
        int16_t n = 0;     // L text, F flag, P page offset
        int w = 0;         // L width
        bool N = false;    // F
        char stile = 0;    // S: 'n', 'c' or none
    };
    struct RigaCompilata {
        std::vector<Pezzo> pezzi;
        enum Fine : uint8_t { Tronca, Intera, Corpo } fine = Tronca;
        // Corpo: the body's lines, lines per movement and the rest of its field.
        int16_t righeCorpo = 0, righeMovimento = 1;
        bool altri = false;
        QString altriParametri;
        bool f98 = false;  // holds "F98"
    };
    RigaCompilata compila(const QString& riga);
    using Compilata = std::shared_ptr<const RigaCompilata>;
    QHash<QString, Compilata> compilate_;  // by the line's text
    Compilata compilata(const QString& riga);
    // The module's lines as the print pass last compiled them, [0] unused.
    QStringList moduloCompilato_;
    std::vector<Compilata> righeCompilate_;
    // The line as Windows-1252 bytes into out; a body field leaves "CorpoBolla".
    void esamina(const RigaCompilata& riga, QByteArray& out, int16_t& NrigheCorpo, int16_t& NrigheMovim,
                 QString& AltriParCor, int16_t RigadaStampare, int16_t Solo98, const Uscita& uscita);
    // The reference of row riga of the document found, laid into a movement's image.
    void impostaRiferimento(QByteArray& r, int16_t riga) const;
    // The rows of the document by the row number that ends their key 2, each key's first record in
    // key-1 order, as reads by the key give them while the store keeps the mark they were read under
    // (its number); completa: no other row has the document's reference.
    struct RigheDocumento {
        bool valida = false;
        bool completa = false;
        quint64 generazione = 0;
        std::array<QByteArray, 1000> righe;
        std::vector<int16_t> numeri;  // of the rows held, to clear them
        QByteArray riferimento;  // bytes 51 to 81 of the rows' reference
    };
    RigheDocumento righeDocumento_;
    void leggiRigheDocumento();
    // Whether a note may be stored without its deposit: every note is looked for so first, and
    // while the store keeps the stamp of a look that found none, that read is not asked again.
    struct SenzaDeposito {
        QByteArray timbro;
        bool alcuna = true;
    };
    SenzaDeposito senzaDeposito_;
    bool bolleSenzaDeposito();
    bool letturaRiga(int16_t riga);
    int16_t scansioneRighe();
    int16_t raggruppa(bool& fermo);
    const QByteArray& testata() const;
    void svuotaDocumento();
};

}  // namespace cellarix::velmpdoc
