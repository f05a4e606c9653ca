#pragma once
// The output device every listing and register writes its report to, one line at a time: the printer,
// the on-screen preview or a text file, as the main form's option group "dstampa" says.
//
// A report: the caller sets NomeFileDefault and TipoDispositivo (1 printer, 2 preview, 3 text file,
// from the dstampa option 0, 1, 2), calls init_dispositivo and stops when it returns true, writes each
// line with output_riga (starting a new printer page itself with NuovaPaginaStampante) and ends with
// chiudi_dispositivo.
//
// Preview file: "videotmp.txt" in the host's temporary folder, records of 132 bytes of Windows-1252
// text padded with blanks, nothing else. Text file: Windows-1252 lines ended by CR LF, written beside
// the file chosen and put in its place when the device is closed (where nothing can be made beside it,
// written in the temporary folder and copied into it), so that a report that is discarded, fails
// before it is whole or holds not one line leaves that file as it was (not made when it did not exist).
#include "platform/ui/Printers.h"
#include "platform/ui/Ui.h"

#include <QFile>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QWidget;

namespace cellarix {

class FrmVideo;

// What some programs add to output_riga and chiudi_dispositivo.
struct VariantiDispositivo {
    // NUL characters of a line become blanks (the caller's text too).
    bool nulInSpazi = false;
    // A line shorter than 131 characters whose trimmed text is not "***" is padded to 131 and closed
    // with "|" (the caller's text too).
    bool chiudiA131 = false;
    // When set, the preview, and after a text file the closing box, come only when it gives above 0.
    std::function<long()> conteggio;
    // chiudi_dispositivo waits until the preview is closed.
    bool attendiAnteprima = false;
};

class DispositivoUscita {
public:
    DispositivoUscita();
    ~DispositivoUscita();
    DispositivoUscita(const DispositivoUscita&) = delete;
    DispositivoUscita& operator=(const DispositivoUscita&) = delete;

    int16_t TipoDispositivo = 0;      // 1 printer, 2 preview, 3 text file
    int16_t IndiceStampante = 0;      // position in the printer list; -1 not resolved
    int16_t StampanteImpostata = 0;   // 1 once the first printer opening made it the program's printer
    int16_t StampaOrizzontale = 0;    // 1 landscape
    int16_t LunghezzaPagina = 0;      // lines per page: 66 when not configured, 48 in landscape
    int16_t MargineAlto = 0;          // blank lines at the head of a page
    int16_t MargineBasso = 0;         // lines left free at the foot of a page
    QString TipoCarattere;            // style letter applied at each printer opening
    QString FontNormale;              // font of style "n"
    QString FontCompresso;            // font of style "c"
    QString DirTemporanei;            // host temporary folder; file names are appended directly
    int16_t NumFileUscita = 0;        // the open preview or text file
    QString NomeFileUscita;           // its full name
    QString NomeFileDefault;          // name the save dialog proposes
    // Set by a run that stores what it prints (a definitive print) while it runs: its text file is
    // only ever written beside the chosen one and put in its place whole, and a print that cannot
    // make its file there is refused when the device is opened, before anything is stored.
    bool soloIntera = false;
    // What such a run adds to the box of a file it cannot begin: that it stored nothing.
    QString notaRifiuto;

    VariantiDispositivo varianti;

    // The main form: its dstampa group (button ids 0, 1, 2) chooses the device of output_riga and
    // chiudi_dispositivo, its caption titles the closing box, and the preview window belongs to it.
    void collega(QButtonGroup* dstampa, QWidget* formPrincipale);
    // The same without widgets: opzione gives the dstampa option that is on (-1 none).
    void collega(std::function<int()> opzione, std::function<QString()> titolo = {});

    // Opens the device of TipoDispositivo. True when the caller must stop: the save dialog was
    // cancelled (no message), the text file could not be opened (a box names it and says why), or the
    // preview file or the printer could not be opened (after its error box). cd is the calling form's
    // save dialog: its title shows; folder, name and extension are the device's.
    // A text file is written beside the chosen one; where nothing can be made beside it, in the
    // temporary folder, and copied into the chosen file once whole (unless soloIntera).
    bool init_dispositivo(const ui::SaveFileRequest& cd = {});
    // After scarta_dispositivo, for a run that starts over: opens the same device again, a text file
    // on the same chosen file, without asking. True when the caller must stop, as init_dispositivo.
    bool riapri_dispositivo();
    // Writes riga as one report line to the device chosen in dstampa now. A file that cannot take it
    // throws ErroreEsecuzione 57 naming the file and the cause; the chosen file then stays as it was
    // and nothing is left beside it.
    void output_riga(QString& riga);
    // The same for a line given as Windows-1252 bytes: a text file takes them as they are.
    void output_byte(QByteArrayView riga);
    // Closes the device chosen in dstampa: ends the print document, shows the preview, closes the file.
    // A file that cannot be completed or put in its place throws as output_riga does. fine, when given,
    // is the closing box's text in place of "Elaborazione terminata", for a run that did not do its work.
    void chiudi_dispositivo(const QString& fine = QString());
    // Makes the report whole where it goes, before a run stores that it was printed: the print job
    // handed to the printer (the PDF written), the file written to its last line, synced and closed.
    // False, with errore saying why, when it could not be; chiudi_dispositivo then shows nothing.
    // After it chiudi_dispositivo only shows the preview or says that the work is done.
    bool completa_dispositivo(QString* errore = nullptr);
    // Closes the device without handing over what was written: the print job aborted (no PDF left),
    // the preview's work file removed and not shown, the chosen text file left as it was (not made
    // when it did not exist); no box. For a run that stored nothing of what it printed.
    void scarta_dispositivo();
    // The configured printer's device name, " su " and its port; asks for a printer when none is stored.
    QString NomeStampante();
    // Applies a print style to the printer font and the printer: "c" compressed, "n" normal, "i" italic,
    // "g" bold, "s" underlined.
    void ImpostaCarattere(const QString& tipo);
    // Starts a new printer page; the next line is printed 1/6 inch below its top.
    void NuovaPaginaStampante();

    // After a print to a text file failed: the chosen file holds an incomplete printout, its old
    // contents lost (the failure came while the printout was copied into it). Otherwise it was left
    // as it was.
    bool fileIncompleto() const { return incompleto_; }

    // The program's printer: the one the first printer opening made so, until then the desktop's
    // default; nothing when no printer is known.
    std::optional<ui::Printer> stampanteCorrente() const;
    const ui::PrintFont& carattere() const { return carattere_; }
    // The option of dstampa that is on now (-1 none).
    int opzioneScelta() const;
    // The preview window on screen, if any.
    FrmVideo* anteprima() const;
    QWidget* formPrincipale() const { return form_; }

private:
    void apriStampante(const QString& configurazione);
    // temporanei: the host temporary folder of the configuration.
    bool apriAnteprima(const QString& temporanei);
    bool apriFileTesto(const QString& temporanei, const ui::SaveFileRequest& cd);
    // Set by riapri_dispositivo: the text file is the one chosen last.
    bool stessoFile_ = false;
    void mostraAnteprima();
    // Adds to the lines waiting to be written, and writes them once they make a chunk.
    void scrivi(QByteArrayView dati);
    // Room for n more bytes at the end of the lines waiting, which they then belong to.
    char* spazioInAttesa(qsizetype n)
    {
        if (attesa_ + n > capienzaAttesa_) [[unlikely]]
            cresciAttesa(attesa_ + n);
        char* p = inAttesa_.get() + attesa_;
        attesa_ += n;
        return p;
    }
    void cresciAttesa(qsizetype almeno);
    // Writes the lines waiting once they make a chunk; throws when the file did not take them.
    void svuotaSePieno();
    // Writes the lines waiting; false when the file did not take them all.
    bool svuota();
    // Closes the file, synced when sincronizza; a text file written beside the chosen one then takes
    // its place (with sincronizza, the folder synced too). The reason when it could not be made whole,
    // else empty; the chosen file is then as it was, unless only the folder's sync failed.
    QString chiudiFile(bool sincronizza = false);
    // Where nothing can be made beside the chosen file: the printout goes to the temporary folder
    // (temporanei, the host's, else the system's) and the chosen file is held open, not emptied.
    bool apriFuoriCartella(const QString& temporanei, bool esiste);
    // Closes the file and drops what was written to it.
    void scartaFile();
    // Drops the file that could not be written and throws the error naming it and the cause.
    [[noreturn]] void fallisci(const QString& motivo);
    // The reason the last write to file_ failed.
    QString motivoScrittura() const;
    QString titolo() const;
    // Removes what killed runs left beside the file nome of cartella (bytes of the file system's names).
    void rimuoviProvvisoriLasciati(const QByteArray& cartella, const QByteArray& nome);

    std::function<int()> opzione_;
    std::function<QString()> titolo_;
    QPointer<QWidget> form_;
    // The dstampa group, read directly: every line asks it. Its option is kept with the button it
    // belongs to, and looked up again once another button is on.
    bool conGruppo_ = false;
    QPointer<QButtonGroup> gruppo_;
    mutable QPointer<QAbstractButton> bottoneVisto_;
    mutable int opzioneVista_ = -1;

    std::optional<ui::Printer> stampante_;
    std::unique_ptr<ui::PrintSurface> superficie_;
    ui::PrintFont carattere_;
    double x_ = 0;
    double y_ = 0;
    // A page end only asks for the next page: it begins when a line is printed on it, so a report
    // that ends on a page end leaves no blank sheet.
    bool paginaInSospeso_ = false;
    enum class Chiusura { Aperto, Completato, Fallito };
    Chiusura chiusura_ = Chiusura::Aperto;

    QFile file_;
    QString percorsoAnteprima_;  // the preview file as opened, which the preview window deletes
    QString scelto_;             // the text file chosen, while file_ is written beside it
    QString provvisorio_;        // that file beside it
    QString creato_;             // the chosen file, made in place by this print: removed if it fails
    // The chosen file, open but not yet emptied, while file_ is written in the temporary folder; -1 none.
    int copiaIn_ = -1;
    bool inPosto_ = false;       // the chosen file was emptied and file_ writes it in place
    bool incompleto_ = false;    // see fileIncompleto()
    // Lines not yet written to file_, in a buffer kept from one chunk to the next.
    std::unique_ptr<char[]> inAttesa_;
    qsizetype attesa_ = 0;
    qsizetype capienzaAttesa_ = 0;
    QPointer<FrmVideo> anteprima_;
    // The temporaries killed runs left in each folder printed to, as the first print there found them:
    // a run that prints note after note into one folder lists it once, not once per note.
    struct CartellaVista {
        std::uint64_t dispositivo = 0;
        std::uint64_t inode = 0;
        std::vector<QByteArray> lasciati;
    };
    std::vector<CartellaVista> cartelleViste_;
};

// The program's one output device.
DispositivoUscita& dispositivo();

bool init_dispositivo(const ui::SaveFileRequest& cd = {});
void output_riga(QString& riga);
void chiudi_dispositivo();
QString NomeStampante();
void ImpostaCarattere(const QString& tipo);

// The suite's printer configuration: the file "vastro.ini" in the folder Cerca_Path_Vastro_ini gives,
// and the suite's section in it.
struct ConfigurazioneStampanti {
    QString file;
    QString sezione;
    // The stored "printer" value, "device,driver,port"; empty when none is stored.
    QString stampante() const;
};
ConfigurazioneStampanti configurazioneStampanti();

// Device name, " su " and port: how the main forms show a printer.
QString NomeSuPorta(const ui::Printer& stampante);

// Device name and port of a stored printer value "device,driver,port" (or "device,port"); false when
// the value has no comma.
bool SeparaStampante(const QString& valore, QString& nome, QString& porta);

}  // namespace cellarix
