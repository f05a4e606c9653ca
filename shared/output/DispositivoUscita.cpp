#include "shared/output/DispositivoUscita.h"

#include "platform/ui/Ui.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/FileScritto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/ErroreSub.h"
#include "shared/output/Frmlstamp.h"
#include "shared/output/FrmVideo.h"
#include "shared/output/RigaByte.h"
#include "shared/text/VbText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cellarix {

namespace {

const QString kInit = QStringLiteral("init_dispositivo");
constexpr double kPasso = 1.0 / 6.0;  // 6 lines to the inch whatever the font
// A report of a year is tens of megabytes: its lines go to the file in chunks this large.
constexpr qsizetype kBlocco = 256 * 1024;

QString cartellaWindows()
{
    return CartellaWindows.isEmpty() ? DirWindows() : CartellaWindows;
}

// What identifies a file's contents and the entries of its folder: equal while neither changed.
struct Impronta {
    struct stat file {};
    struct stat cartella {};

    bool operator==(const Impronta& a) const
    {
        const auto uguali = [](const struct stat& x, const struct stat& y) {
            return x.st_dev == y.st_dev && x.st_ino == y.st_ino && x.st_size == y.st_size &&
                   x.st_mtim.tv_sec == y.st_mtim.tv_sec && x.st_mtim.tv_nsec == y.st_mtim.tv_nsec &&
                   x.st_ctim.tv_sec == y.st_ctim.tv_sec && x.st_ctim.tv_nsec == y.st_ctim.tv_nsec;
        };
        return uguali(file, a.file) && uguali(cartella, a.cartella);
    }
};

// The folder of the file nome.
QByteArray cartellaDi(const QByteArray& nome)
{
    const qsizetype barra = nome.lastIndexOf('/');
    return barra < 0 ? QByteArray(".") : barra == 0 ? QByteArray("/") : nome.left(barra);
}

// A run holds a lock on the temporary it writes beside the chosen file until it is renamed: a
// later run that can lock one knows its writer was killed.
bool bloccaProvvisorio(int fd, short tipo)
{
    struct flock blocco {};
    blocco.l_type = tipo;
    blocco.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &blocco) == 0;
}

// Whether voce is the name of a temporary written beside a chosen file: "." name "." hexadecimal.
bool nomeDiProvvisorio(const char* voce)
{
    const char* punto = std::strrchr(voce, '.');
    if (voce[0] != '.' || !punto || punto - voce < 2 || punto[1] == '\0')
        return false;
    bool esadecimale = false;
    QFile::decodeName(punto + 1).toULongLong(&esadecimale, 16);
    return esadecimale;
}

// Removes the temporary voce of cartella that a killed run left: the user's own, unlocked, and not so
// new that its writer may not have locked it yet. True when it is gone (removed, or no longer there).
bool rimuoviSeLasciato(const QByteArray& cartella, const QByteArray& voce)
{
    const QByteArray percorso = cartella + '/' + voce;
    const int fd = ::open(percorso.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st {};
    bool via = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        std::time(nullptr) - st.st_mtime > 10 && bloccaProvvisorio(fd, F_RDLCK))
        via = ::unlink(percorso.constData()) == 0;
    ::close(fd);
    return via;
}

// A file of no name in cartella, for reading and writing; -1 with errno set when none can be made there.
// Nothing is left of it when its writer is killed.
int fileSenzaNome(const QString& cartella)
{
    const QByteArray nome = QFile::encodeName(cartella);
    int fd = ::open(nome.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // A file system without such files: one is made, and its name removed at once.
    for (int giro = 0; giro < 4; ++giro) {
        const QByteArray provvisorio =
            nome + "/.cellarix." + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        fd = ::open(provvisorio.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::unlink(provvisorio.constData());
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    return -1;
}

// Empties the file a and copies into it the whole of the file da; the cause when it could not.
QString copiaIntero(int da, int a, bool sincronizza)
{
    struct stat s {};
    if (::fstat(da, &s) != 0 || ::ftruncate(a, 0) != 0 || ::lseek(a, 0, SEEK_SET) != 0)
        return win::causaErrore(errno);
    off_t copiato = 0;
    while (copiato < s.st_size) {
        const ssize_t n = ::sendfile(a, da, &copiato, size_t(s.st_size - copiato));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return win::causaErrore(n < 0 ? errno : EIO);
    }
    if (sincronizza && ::fsync(a) != 0)
        return win::causaErrore(errno);
    return {};
}

std::optional<Impronta> improntaDi(const QString& percorso)
{
    Impronta i;
    const QByteArray nome = QFile::encodeName(percorso);
    const QByteArray cartella = cartellaDi(nome);
    if (::stat(nome.constData(), &i.file) != 0 || !S_ISREG(i.file.st_mode) || ::stat(cartella.constData(), &i.cartella) != 0)
        return std::nullopt;
    return i;
}

// The configuration's values as read last, given again while its file and folder stay as they were
// (the folder too: a file of the exact name appearing beside it would be read instead). A run that
// prints one document at a time opens the device for each; a change between two is read as always.
class ValoriIni {
public:
    template <typename Leggi>
    auto valore(const QString& file, const QString& voce, Leggi leggi) -> decltype(leggi())
    {
        using Valore = decltype(leggi());
        Noto& n = noti_[file];
        std::optional<Impronta> adesso;
        const bool visto = giro_ > 0 && n.giro == giro_;
        if (!n.risolto.isEmpty() && (visto || ((adesso = improntaDi(n.risolto)) && *adesso == n.impronta))) {
            n.giro = giro_;
            if (const auto it = n.valori.constFind(voce); it != n.valori.constEnd())
                return it->template value<Valore>();
        } else {
            // Stamped before it is read: a change while it is read shows at the next use.
            n.valori.clear();
            n.risolto = win::resolvePath(file);
            adesso = improntaDi(n.risolto);
            if (!adesso) {
                n.risolto.clear();
                return leggi();
            }
            n.impronta = *adesso;
            n.giro = giro_;
        }
        Valore v = leggi();
        n.valori.insert(voce, QVariant::fromValue(v));
        return v;
    }

    // While one lives, a file found as it was is not looked at again: an opening of the device
    // reads the same file for its configuration and for its folder, one right after the other.
    class Giro {
    public:
        explicit Giro(ValoriIni& v) : v_(v) { v_.giro_ = ++v_.ultimo_; }
        ~Giro() { v_.giro_ = 0; }
        Giro(const Giro&) = delete;
        Giro& operator=(const Giro&) = delete;

    private:
        ValoriIni& v_;
    };

private:
    struct Noto {
        QString risolto;
        Impronta impronta;
        QHash<QString, QVariant> valori;
        quint64 giro = 0;  // the round it was last found as it was in
    };
    QHash<QString, Noto> noti_;
    quint64 giro_ = 0;    // the round running, 0 none
    quint64 ultimo_ = 0;  // the last round begun
};

ValoriIni& valoriIni()
{
    static ValoriIni v;
    return v;
}

// "Dir temporanei" of the printer configuration, else of the Windows folder's own.
QString cartellaTemporanea(const QString& configurazione)
{
    const QString chiave = QStringLiteral("Dir temporanei");
    const QString ambiente = QStringLiteral("AMBIENTE");
    QString cartella = valoriIni().valore(configurazione, chiave,
                                          [&] { return LeggiStringaIni(chiave, {}, ambiente, configurazione); });
    if (cartella.isEmpty()) {
        const QString propria = cartellaWindows() + QStringLiteral("vastro.ini");
        cartella = valoriIni().valore(propria, chiave, [&] { return LeggiStringaIni(chiave, {}, ambiente, propria); });
    }
    return cartella;
}

// The characters as bytes; 0x80 or above when one of them is not plain printable ASCII (beyond
// ASCII, a control character or DEL), which the line's text then goes through. A listing writes
// hundreds of thousands of lines: the loop is vectorized.
__attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic"))) char16_t
copiaAscii(const char16_t* __restrict c, char* __restrict b, qsizetype n)
{
    // From 0x20 to 0x7e both x + 1 and x - 0x20 stay below 0x80. Below 0x20 the subtraction wraps,
    // DEL plus one is 0x80, and beyond ASCII either is 0x80 or above.
    char16_t tutti = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = c[i];
        tutti |= char16_t(x + 1) | char16_t(x - 0x20);
        b[i] = char(x);
    }
    return tutti;
}

// The same for a line of bytes: the bytes copied; 0x80 when one of them is not plain printable
// ASCII, else 0. Sixteen at a time, the last block overlapping the one before: no byte loop for the tail.
unsigned char copiaByte(const char* __restrict c, char* __restrict b, qsizetype n)
{
#if defined(__SSE2__)
    if (n >= 16) {
        // Plus 0x81, wrapping, the printable bytes 0x20 to 0x7e are the only ones from 0xa1 up: the
        // least of the sums tells whether any other is in the line.
        const __m128i piu = _mm_set1_epi8(char(0x81));
        __m128i minimo = _mm_set1_epi8(char(0xff));
        for (qsizetype i = 0; i + 16 < n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
            minimo = _mm_min_epu8(minimo, _mm_add_epi8(v, piu));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b + i), v);
        }
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + n - 16));
        minimo = _mm_min_epu8(minimo, _mm_add_epi8(v, piu));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + n - 16), v);
        // Zero where the least sum reaches 0xa1.
        const __m128i sotto = _mm_subs_epu8(_mm_set1_epi8(char(0xa1)), minimo);
        return _mm_movemask_epi8(_mm_cmpeq_epi8(sotto, _mm_setzero_si128())) != 0xffff ? 0x80 : 0;
    }
#endif
    constexpr quint64 uno = 0x0101010101010101u, alto = 0x8080808080808080u;
    // A byte below 0x20, or DEL once turned to zero, sets the top bit of its own byte or of one
    // after it while every byte is ASCII; otherwise a top bit is set anyway.
    const auto strani = [](quint64 w) {
        const quint64 d = w ^ (0x7f * uno);
        return w | ((w - 0x20 * uno) & ~w) | ((d - uno) & ~d);
    };
    quint64 tutti = 0;
    if (n >= 8) {
        quint64 w;
        for (qsizetype i = 0; i + 8 < n; i += 8) {
            std::memcpy(&w, c + i, 8);
            tutti |= strani(w);
            std::memcpy(b + i, &w, 8);
        }
        std::memcpy(&w, c + n - 8, 8);
        tutti |= strani(w);
        std::memcpy(b + n - 8, &w, 8);
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(c[i]);
            tutti |= x < 0x20 || x >= 0x7f ? 0x80 : 0;
            b[i] = c[i];
        }
    }
    return (tutti & alto) ? 0x80 : 0;
}

}  // namespace

ConfigurazioneStampanti configurazioneStampanti()
{
    // All it reads is the Windows folder's "vastro.ini"; the section follows the kind of program.
    const QString letto = cartellaWindows() + QStringLiteral("vastro.ini");
    const QStringList c = valoriIni().valore(letto, QStringLiteral("[configurazione %1]").arg(TipoProgramma), [] {
        QString cartella, sezione;
        Cerca_Path_Vastro_ini(cartella, sezione);
        return QStringList{cartella + QStringLiteral("vastro.ini"), sezione};
    });
    return {c.value(0), c.value(1)};
}

QString ConfigurazioneStampanti::stampante() const
{
    return LeggiStringaIni(QStringLiteral("printer"), {}, sezione, file);
}

QString NomeSuPorta(const ui::Printer& p) { return ui::printerLabel(p.deviceName, p.port); }

bool SeparaStampante(const QString& valore, QString& nome, QString& porta)
{
    const qsizetype virgola = valore.indexOf(QLatin1Char(','));
    if (virgola < 0) {
        nome.clear();
        porta = valore;
        return false;
    }
    nome = valore.left(virgola);
    const QString resto = valore.mid(virgola + 1);
    const qsizetype seconda = resto.indexOf(QLatin1Char(','));
    porta = seconda < 0 ? resto : resto.mid(seconda + 1);
    return true;
}

DispositivoUscita::DispositivoUscita() = default;

DispositivoUscita::~DispositivoUscita()
{
    // A report never closed was not finished: the file the user chose stays as it was.
    scartaFile();
    // The preview window, when still open, takes its file with it; after the application has gone
    // no widget may be touched.
    if (anteprima_ && QCoreApplication::instance())
        delete anteprima_.data();
}

void DispositivoUscita::collega(QButtonGroup* dstampa, QWidget* formPrincipale)
{
    QPointer<QWidget> form(formPrincipale);
    form_ = formPrincipale;
    opzione_ = nullptr;
    conGruppo_ = true;
    gruppo_ = dstampa;
    bottoneVisto_ = nullptr;
    titolo_ = [form] { return form ? form->windowTitle() : QString(); };
}

void DispositivoUscita::collega(std::function<int()> opzione, std::function<QString()> titolo)
{
    opzione_ = std::move(opzione);
    titolo_ = std::move(titolo);
    conGruppo_ = false;
    gruppo_ = nullptr;
    bottoneVisto_ = nullptr;
}

int DispositivoUscita::opzioneScelta() const
{
    if (conGruppo_) {
        // The user may choose another option while a report is printed (the form takes events): it
        // is read at every line, but its id is looked up only when another button is on.
        const QButtonGroup* gruppo = gruppo_.data();
        QAbstractButton* acceso = gruppo ? gruppo->checkedButton() : nullptr;
        if (!acceso)
            return -1;
        if (acceso != bottoneVisto_.data()) {
            opzioneVista_ = gruppo->checkedId();
            bottoneVisto_ = acceso;
        }
        return opzioneVista_;
    }
    // Without a main form (a tool, a test of the logic) the device opened is the one written to.
    if (!opzione_)
        return TipoDispositivo >= 1 && TipoDispositivo <= 3 ? TipoDispositivo - 1 : -1;
    return opzione_();
}

QString DispositivoUscita::titolo() const
{
    return titolo_ ? titolo_() : QString();
}

FrmVideo* DispositivoUscita::anteprima() const { return anteprima_; }

std::optional<ui::Printer> DispositivoUscita::stampanteCorrente() const
{
    if (stampante_)
        return stampante_;
    auto& sistema = ui::printerSystem();
    const QList<ui::Printer> lista = sistema.printers();
    const int predefinita = sistema.defaultPrinter();
    if (predefinita < 0 || predefinita >= lista.size())
        return std::nullopt;
    return lista[predefinita];
}

bool DispositivoUscita::init_dispositivo(const ui::SaveFileRequest& cd)
{
    chiusura_ = Chiusura::Aperto;
    incompleto_ = false;
    // A button given another id since the last report counts from this one.
    bottoneVisto_ = nullptr;
    ConfigurazioneStampanti configurazione;
    QString temporanei;  // the preview's and the text file's
    {
        const ValoriIni::Giro giro(valoriIni());
        configurazione = configurazioneStampanti();
        if (TipoDispositivo == 2 || TipoDispositivo == 3)
            temporanei = cartellaTemporanea(configurazione.file);
    }
    bool fermati = false;

    switch (TipoDispositivo) {
    case 1: {
        const QList<ui::Printer> lista = ui::printerSystem().printers();
        if (IndiceStampante == -1) {
            const QString valore = configurazione.stampante();
            QString nome, porta;
            if (!SeparaStampante(valore, nome, porta))
                MostraErroreSub(kInit, errore::di(errore::ChiamataNonValida));
            for (qsizetype i = 0; i < lista.size(); ++i)
                if (lista[i].deviceName == nome && lista[i].port == porta) {
                    IndiceStampante = int16_t(i);
                    break;
                }
        }
        if (IndiceStampante == -1) {
            ProteggiSub(kInit, [&] {
                if (lista.isEmpty())
                    throw errore::di(errore::IndiceFuoriIntervallo);
                ui::messageBox(QStringLiteral("La stampante scelta non è inclusa nella lista delle Stampanti. "
                                              "Verrà utilizzata la Stampante ") +
                                   lista.front().deviceName,
                               QString(), ui::Buttons::OK, ui::Icon::Critical);
            });
            IndiceStampante = 0;
        }
        if (StampanteImpostata == 0) {
            if (ProteggiSub(kInit, [&] {
                    if (IndiceStampante < 0 || IndiceStampante >= lista.size())
                        throw errore::di(errore::IndiceFuoriIntervallo);
                    stampante_ = lista[IndiceStampante];
                    superficie_ = ui::printerSystem().open(*stampante_);
                })) {
                apriStampante(configurazione.file);
                StampanteImpostata = 1;
            }
        }
        // Without a printer every line would fail: the caller stops instead.
        if (!superficie_) {
            fermati = true;
            break;
        }
        ProteggiSub(kInit, [&] { ImpostaCarattere(TipoCarattere); });
        x_ = 0;
        y_ = 0;
        break;
    }
    case 2:
        fermati = !apriAnteprima(temporanei);
        break;
    case 3:
        if (!apriFileTesto(temporanei, cd))
            return true;
        break;
    default:
        break;
    }
    if (LunghezzaPagina < 1)
        LunghezzaPagina = 66;
    return fermati;
}

bool DispositivoUscita::riapri_dispositivo()
{
    stessoFile_ = TipoDispositivo == 3 && !NomeFileUscita.isEmpty();
    const auto fine = qScopeGuard([this] { stessoFile_ = false; });
    return init_dispositivo();
}

// The printer's own section, read once per run.
void DispositivoUscita::apriStampante(const QString& file)
{
    const QString propria = stampante_->section();
    const auto numero = [&](const char* chiave, int16_t& campo) {
        ProteggiSub(kInit, [&] {
            campo = vb::CInt(vb::Val(LeggiStringaIni(QString::fromLatin1(chiave), {}, propria, file)));
        });
    };
    numero("Lunghezza", LunghezzaPagina);
    numero("Top", MargineAlto);
    numero("Bottom", MargineBasso);
    TipoCarattere = LeggiStringaIni(QStringLiteral("TipoCarattere"), {}, propria, file).left(1).toLower();
    FontNormale = LeggiStringaIni(QStringLiteral("FontNormal"), {}, propria, file);
    FontCompresso = LeggiStringaIni(QStringLiteral("FontCompres"), {}, propria, file);
    if (StampaOrizzontale == 1)
        LunghezzaPagina = 48;
}

bool DispositivoUscita::apriAnteprima(const QString& temporanei)
{
    DirTemporanei = temporanei;
    NomeFileUscita = DirTemporanei + QStringLiteral("videotmp.txt");
    scartaFile();
    percorsoAnteprima_ = win::resolvePath(NomeFileUscita);
    // Emptied at every opening: lines of an earlier report must never show in this one.
    if (!win::apriPerScrivere(file_, percorsoAnteprima_, win::Scrittura::Sostituisci)) {
        const bool cartellaEsiste = QFileInfo(QFileInfo(percorsoAnteprima_).absolutePath()).isDir();
        MostraErroreSub(kInit, errore::di(cartellaEsiste ? errore::AccessoNegato : errore::PercorsoNonTrovato));
        return false;
    }
    NumFileUscita = 1;
    return true;
}

bool DispositivoUscita::apriFileTesto(const QString& temporanei, const ui::SaveFileRequest& cd)
{
    QString cartella = temporanei;
    // Listings are saved beside the temporary folder, in "D_STM".
    const qsizetype tmp = cartella.indexOf(QLatin1String("D_TMP"));
    if (tmp >= 0)
        cartella.replace(tmp, 5, QStringLiteral("D_STM"));

    ui::SaveFileRequest richiesta = cd;
    richiesta.folder = win::resolvePath(cartella);
    richiesta.fileName = NomeFileDefault;
    richiesta.defaultExtension = QStringLiteral("TXT");
    const std::optional<QString> scelto =
        stessoFile_ ? std::optional<QString>(NomeFileUscita) : ui::saveFileDialog(richiesta);
    if (!scelto || scelto->isEmpty())
        return false;
    scartaFile();
    NomeFileUscita = *scelto;
    // A print the user asked for that cannot begin says which file it could not write, and why.
    const auto nonScritto = [&](int perche, const QString& spiegazione = {}) {
        QString testo = QStringLiteral("Impossibile scrivere il file ") + NomeFileUscita + QStringLiteral(": ") +
                        (spiegazione.isEmpty() ? win::causaErrore(perche, NomeFileUscita)
                                               : spiegazione + QStringLiteral(" (") + win::causaErrore(perche) + u')') +
                        u'.';
        if (soloIntera && !notaRifiuto.isEmpty())
            testo += u'\n' + notaRifiuto;
        ui::messageBox(testo, titolo(), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    };
    const QByteArray nome = QFile::encodeName(NomeFileUscita);
    struct stat prima {};
    const bool esiste = ::lstat(nome.constData(), &prima) == 0;
    if (esiste && S_ISDIR(prima.st_mode))
        return nonScritto(EISDIR);
    // A device the user chose is written as it is.
    if (esiste && (S_ISCHR(prima.st_mode) || S_ISBLK(prima.st_mode))) {
        if (!win::apriPerScrivere(file_, NomeFileUscita, win::Scrittura::Sostituisci))
            return nonScritto(errno);
        NumFileUscita = 1;
        return true;
    }
    const bool proprio = esiste && S_ISREG(prima.st_mode) && prima.st_uid == ::geteuid();
    // A file of the user's own made read-only stays as it is.
    if (proprio && !(prima.st_mode & S_IWUSR))
        return nonScritto(EACCES);
    rimuoviProvvisoriLasciati(cartellaDi(nome), nome.mid(nome.lastIndexOf('/') + 1));
    const qsizetype dopo = NomeFileUscita.lastIndexOf(QLatin1Char('/')) + 1;
    const QString radice = NomeFileUscita.left(dopo) + QLatin1Char('.') + NomeFileUscita.mid(dopo) + QLatin1Char('.');
    int perche = 0;
    for (int giro = 0; giro < 4 && !file_.isOpen(); ++giro) {
        provvisorio_ = radice + QString::number(QRandomGenerator::system()->generate64(), 16);
        if (!win::apriPerScrivere(file_, provvisorio_, win::Scrittura::Nuovo) && (perche = errno) != EEXIST)
            break;
    }
    // A temporary without its lock would be taken for a killed run's and removed under the print.
    bool nonBloccato = false;
    if (file_.isOpen() && !bloccaProvvisorio(file_.handle(), F_WRLCK)) {
        perche = errno;
        nonBloccato = true;
        file_.close();
        ::unlink(QFile::encodeName(provvisorio_).constData());
    }
    if (!file_.isOpen()) {
        provvisorio_.clear();
        // Nothing can be made beside it (a folder the user may not write, a name too long for one
        // more): never by a run that must hand it over whole, which could not put it in place at once.
        if (soloIntera)
            return nonScritto(perche, nonBloccato ? QStringLiteral("il file provvisorio nella sua cartella non può essere bloccato")
                                                  : QStringLiteral("nella sua cartella non si può creare il file provvisorio"));
        if (!apriFuoriCartella(temporanei, esiste))
            return nonScritto(errno);
        NumFileUscita = 1;
        return true;
    }
    // A file of the user's keeps its permissions, as when it was emptied in place.
    if (proprio)
        ::fchmod(file_.handle(), prima.st_mode & 07777);
    scelto_ = NomeFileUscita;
    NumFileUscita = 1;
    return true;
}

bool DispositivoUscita::apriFuoriCartella(const QString& temporanei, bool esiste)
{
    // Opened now, so that a file that cannot be written is told before the print begins.
    const int scelto = win::apriPerScrivere(NomeFileUscita, esiste ? win::Scrittura::Riscrivi : win::Scrittura::Nuovo);
    if (scelto < 0)
        return false;
    if (!esiste)
        creato_ = NomeFileUscita;
    QStringList cartelle;
    if (!temporanei.isEmpty())
        cartelle << win::resolvePath(temporanei);
    cartelle << QDir::tempPath();
    for (const QString& cartella : cartelle) {
        const int fd = fileSenzaNome(cartella);
        if (fd < 0)
            continue;
        if (file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            copiaIn_ = scelto;
            return true;
        }
        ::close(fd);
    }
    // No room anywhere else either: the file is written in place.
    if (::ftruncate(scelto, 0) != 0 ||
        !file_.open(scelto, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        const int perche = errno != 0 ? errno : EIO;
        ::close(scelto);
        if (!creato_.isEmpty())
            QFile::remove(std::exchange(creato_, {}));
        errno = perche;
        return false;
    }
    inPosto_ = esiste;
    return true;
}

void DispositivoUscita::rimuoviProvvisoriLasciati(const QByteArray& cartella, const QByteArray& nome)
{
    struct stat st {};
    if (::stat(cartella.constData(), &st) != 0)
        return;
    auto vista = std::find_if(cartelleViste_.begin(), cartelleViste_.end(), [&](const CartellaVista& c) {
        return c.dispositivo == std::uint64_t(st.st_dev) && c.inode == std::uint64_t(st.st_ino);
    });
    if (vista == cartelleViste_.end()) {
        DIR* d = ::opendir(cartella.constData());
        if (!d)
            return;
        CartellaVista nuova{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), {}};
        while (const struct dirent* voce = ::readdir(d))
            if (nomeDiProvvisorio(voce->d_name))
                nuova.lasciati.emplace_back(voce->d_name);
        ::closedir(d);
        cartelleViste_.push_back(std::move(nuova));
        vista = cartelleViste_.end() - 1;
    }
    // Only the temporaries of this very name: a print pays nothing for the other files of its folder.
    // One that is still held or too new stays listed, to be looked at again by the next print of nome.
    const QByteArray prefisso = '.' + nome + '.';
    std::erase_if(vista->lasciati, [&](const QByteArray& voce) {
        return voce.startsWith(prefisso) && voce.lastIndexOf('.') == prefisso.size() - 1 &&
               rimuoviSeLasciato(cartella, voce);
    });
}

void DispositivoUscita::ImpostaCarattere(const QString& tipo)
{
    carattere_.bold = false;
    carattere_.italic = false;
    carattere_.underline = false;
    if (tipo == QLatin1String("c")) {
        carattere_.name = FontCompresso;
        if (!FontCompresso.contains(QLatin1String("cpi")))
            carattere_.pointSize = 7;
    } else if (tipo == QLatin1String("n")) {
        carattere_.name = FontNormale;
        if (!FontNormale.contains(QLatin1String("cpi")))
            carattere_.pointSize = 12;
    } else if (tipo == QLatin1String("i")) {
        carattere_.italic = true;
    } else if (tipo == QLatin1String("g")) {
        carattere_.bold = true;
    } else if (tipo == QLatin1String("s")) {
        carattere_.underline = true;
    }
    if (superficie_) {
        superficie_->setFont(carattere_);
        superficie_->setOrientation(StampaOrizzontale == 1 ? ui::Orientation::Landscape : ui::Orientation::Portrait);
    }
}

void DispositivoUscita::NuovaPaginaStampante()
{
    if (!superficie_)
        throw errore::di(errore::ErroreStampante);
    paginaInSospeso_ = true;
    x_ = 0;
    y_ = 0;
}

void DispositivoUscita::scrivi(QByteArrayView dati)
{
    if (!file_.isOpen())
        throw errore::di(errore::NumeroFileNonValido);
    if (!dati.isEmpty())
        std::memcpy(spazioInAttesa(dati.size()), dati.data(), size_t(dati.size()));
    svuotaSePieno();
}

void DispositivoUscita::cresciAttesa(qsizetype almeno)
{
    // A chunk and the line that completes it, most often without growing again.
    const qsizetype capienza = std::max(almeno, kBlocco + 4096);
    auto nuovo = std::make_unique_for_overwrite<char[]>(size_t(capienza));
    if (attesa_ > 0)
        std::memcpy(nuovo.get(), inAttesa_.get(), size_t(attesa_));
    inAttesa_ = std::move(nuovo);
    capienzaAttesa_ = capienza;
}

void DispositivoUscita::svuotaSePieno()
{
    if (attesa_ >= kBlocco && !svuota())
        fallisci(motivoScrittura());
}

bool DispositivoUscita::svuota()
{
    if (attesa_ == 0)
        return true;
    const bool scritto = file_.write(inAttesa_.get(), attesa_) == attesa_;
    attesa_ = 0;
    return scritto;
}

void DispositivoUscita::output_riga(QString& riga)
{
    // The report failed and the caller was told: a run that goes on after the error writes nowhere.
    if (chiusura_ == Chiusura::Fallito)
        return;
    if (varianti.nulInSpazi)
        riga.replace(QChar(0), QLatin1Char(' '));
    if (varianti.chiudiA131 && riga.size() < 131 && QStringView(riga).trimmed() != QLatin1String("***")) {
        riga.resize(131, QLatin1Char(' '));
        riga += QLatin1Char('|');
    }

    // A listing is fixed text: a character of a record's text that shows as none (a NUL, a control
    // character) is written as the blank its column holds it with. The caller's line stays as it is.
    const auto testoScritto = [&riga] {
        QString testo = riga;
        ControlliInBianchi(testo);
        return testo;
    };
    switch (opzioneScelta()) {
    case 0:
        if (!superficie_)
            throw errore::di(errore::ErroreStampante);
        if (paginaInSospeso_) {
            superficie_->newPage();
            paginaInSospeso_ = false;
        }
        x_ = 0;
        y_ += kPasso;
        superficie_->drawText(x_, y_, testoScritto());
        break;
    case 1:
        // Padded as bytes: a character the code page has no room for (a pair of surrogates among
        // them) must not shorten the record and shift every record after it.
        scrivi(cp1252::encode(testoScritto().left(FrmVideo::kLunghezzaRecord))
                   .leftJustified(FrmVideo::kLunghezzaRecord, ' ', true));
        break;
    case 2: {
        if (!file_.isOpen())
            throw errore::di(errore::NumeroFileNonValido);
        // Most lines are plain ASCII: they go byte for byte after the lines waiting to be written.
        const qsizetype n = riga.size();
        const char16_t* c = reinterpret_cast<const char16_t*>(riga.constData());
        char* b = spazioInAttesa(n + 2);
        if (copiaAscii(c, b, n) >= 0x80) {
            attesa_ -= n + 2;
            const QByteArray codificata = cp1252::encode(testoScritto());
            b = spazioInAttesa(codificata.size() + 2);
            std::memcpy(b, codificata.constData(), size_t(codificata.size()));
            b[codificata.size()] = '\r';
            b[codificata.size() + 1] = '\n';
        } else {
            b[n] = '\r';
            b[n + 1] = '\n';
        }
        svuotaSePieno();
        break;
    }
    default:
        break;
    }
}

void DispositivoUscita::output_byte(QByteArrayView riga)
{
    if (chiusura_ == Chiusura::Fallito)
        return;
    // What the text of the line gives: beyond ASCII, and a control byte as a blank.
    const auto comeTesto = [&] {
        QString testo = cp1252::decode(riga);
        output_riga(testo);
    };
    if (opzioneScelta() != 2)
        return comeTesto();
    if (!file_.isOpen())
        throw errore::di(errore::NumeroFileNonValido);
    // A short line closed at 131 as output_riga closes it: blanks to 131, then "|".
    const bool chiudi = varianti.chiudiA131 && riga.size() < 131 && riga.trimmed() != "***";
    const qsizetype lunghezza = chiudi ? 132 : riga.size();
    char* b = spazioInAttesa(lunghezza + 2);
    if (copiaByte(riga.data(), b, riga.size()) >= 0x80) {
        attesa_ -= lunghezza + 2;
        return comeTesto();
    }
    if (chiudi) {
        std::fill(b + riga.size(), b + 131, ' ');
        b[131] = '|';
    }
    b[lunghezza] = '\r';
    b[lunghezza + 1] = '\n';
    svuotaSePieno();
}

QString DispositivoUscita::chiudiFile(bool sincronizza)
{
    QString motivo;
    const bool copia = copiaIn_ >= 0;
    // A print that wrote nothing (answered No, nothing to print) leaves the chosen file as it was.
    const bool vuota = file_.isOpen() && attesa_ == 0 && file_.pos() == 0;
    if (file_.isOpen()) {
        // What is copied needs no sync of its own: the copy is synced.
        const bool scritto =
            svuota() && file_.flush() && (!sincronizza || copia || ::fsync(file_.handle()) == 0);
        if (!scritto)
            motivo = motivoScrittura();
    }
    attesa_ = 0;
    if (copia) {
        const int scelto = std::exchange(copiaIn_, -1);
        if (motivo.isEmpty() && !vuota) {
            motivo = copiaIntero(file_.handle(), scelto, sincronizza);
            incompleto_ = !motivo.isEmpty() && creato_.isEmpty();
        }
        ::close(scelto);
    }
    if (provvisorio_.isEmpty()) {
        file_.close();
        if (!motivo.isEmpty() && inPosto_)
            incompleto_ = true;
        inPosto_ = false;
        // A file this print made in place is not left half written, nor empty.
        if ((!motivo.isEmpty() || vuota) && !creato_.isEmpty())
            QFile::remove(creato_);
        creato_.clear();
        return motivo;
    }
    const QByteArray provvisorio = QFile::encodeName(std::exchange(provvisorio_, {}));
    const QByteArray scelto = QFile::encodeName(std::exchange(scelto_, {}));
    // Renamed while still open, so still locked: no other print takes it for one a killed run left.
    if (motivo.isEmpty() && !vuota && ::rename(provvisorio.constData(), scelto.constData()) != 0)
        motivo = win::causaErrore(errno, QFile::decodeName(scelto));
    if (!motivo.isEmpty() || vuota)
        ::unlink(provvisorio.constData());
    file_.close();
    if (!motivo.isEmpty() || vuota)
        return motivo;
    if (sincronizza) {
        // The new name is on the disk only once its folder is.
        const int fd = ::open(cartellaDi(scelto).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            motivo = win::causaErrore(errno);
        if (fd >= 0)
            ::close(fd);
    }
    return motivo;
}

void DispositivoUscita::scartaFile()
{
    attesa_ = 0;
    file_.close();
    if (copiaIn_ >= 0)
        ::close(std::exchange(copiaIn_, -1));
    // What was written in place is all the file now holds.
    if (std::exchange(inPosto_, false))
        incompleto_ = true;
    if (!provvisorio_.isEmpty())
        QFile::remove(std::exchange(provvisorio_, {}));
    if (!creato_.isEmpty())
        QFile::remove(std::exchange(creato_, {}));
    scelto_.clear();
}

QString DispositivoUscita::motivoScrittura() const
{
    QString motivo = file_.error() != QFileDevice::NoError ? win::causaErrore(file_) : QString();
    if (motivo.isEmpty())
        motivo = errno != 0 ? win::causaErrore(errno) : errore::descrizione(errore::ErroreIO);
    return motivo;
}

void DispositivoUscita::fallisci(const QString& motivo)
{
    scartaFile();
    // What the run is told is all: closing the device afterwards shows nothing more.
    chiusura_ = Chiusura::Fallito;
    throw errore::diFile(errore::ErroreIO, win::displayPath(NomeFileUscita), motivo);
}

bool DispositivoUscita::completa_dispositivo(QString* errore)
{
    if (chiusura_ != Chiusura::Aperto)
        return chiusura_ == Chiusura::Completato;
    QString motivo;
    switch (opzioneScelta()) {
    case 0:
        if (!superficie_) {
            motivo = errore::descrizione(errore::ErroreStampante);
            break;
        }
        paginaInSospeso_ = false;
        if (!superficie_->endDocument()) {
            motivo = superficie_->errorString();
            if (motivo.isEmpty())
                motivo = errore::descrizione(errore::ErroreStampante);
        }
        break;
    case 1:
    case 2:
        // The text file is what the user keeps: on the disk before the run stores that it was printed.
        motivo = chiudiFile(opzioneScelta() == 2);
        if (!motivo.isEmpty())
            motivo = win::displayPath(NomeFileUscita) + QStringLiteral(": ") + motivo;
        break;
    default:
        break;
    }
    chiusura_ = motivo.isEmpty() ? Chiusura::Completato : Chiusura::Fallito;
    if (errore)
        *errore = motivo;
    return motivo.isEmpty();
}

void DispositivoUscita::chiudi_dispositivo(const QString& fine)
{
    const int opzione = opzioneScelta();
    const bool conContenuto = !varianti.conteggio || varianti.conteggio() > 0;
    const Chiusura prima = chiusura_;
    chiusura_ = Chiusura::Aperto;
    // Completed before, its failure was told then: nothing more to show.
    if (prima == Chiusura::Fallito)
        return;
    switch (opzione) {
    case 0:
        if (!superficie_)
            throw errore::di(errore::ErroreStampante);
        if (prima == Chiusura::Completato)
            break;
        paginaInSospeso_ = false;
        if (!superficie_->endDocument()) {
            const QString motivo = superficie_->errorString();
            throw ErroreEsecuzione(errore::ErroreStampante,
                                   motivo.isEmpty() ? errore::descrizione(errore::ErroreStampante) : motivo);
        }
        break;
    case 1:
    case 2:
        if (const QString motivo = chiudiFile(); !motivo.isEmpty()) {
            chiusura_ = Chiusura::Fallito;
            throw errore::diFile(errore::ErroreIO, win::displayPath(NomeFileUscita), motivo);
        }
        if (opzione == 1) {
            if (conContenuto && QFileInfo(percorsoAnteprima_).size() > 0)
                mostraAnteprima();
            return;
        }
        if (!conContenuto)
            return;
        break;
    default:
        return;
    }
    ui::beep();
    ui::messageBox(fine.isEmpty() ? QStringLiteral("Elaborazione terminata") : fine, titolo(), ui::Buttons::OK,
                   ui::Icon::Information);
}

void DispositivoUscita::scarta_dispositivo()
{
    chiusura_ = Chiusura::Aperto;
    paginaInSospeso_ = false;
    // Its work file goes also when a failed close has closed it already.
    const bool anteprima = opzioneScelta() == 1 && !percorsoAnteprima_.isEmpty();
    if (opzioneScelta() == 0 && superficie_)
        superficie_->abortDocument();
    scartaFile();
    if (anteprima)
        QFile::remove(percorsoAnteprima_);
}

void DispositivoUscita::mostraAnteprima()
{
    if (varianti.attendiAnteprima) {
        FrmVideo finestra(percorsoAnteprima_, form_);
        finestra.attendi();
        return;
    }
    // A window still on screen shows the new report; one already closed is on its way out.
    if (anteprima_ && anteprima_->isVisible()) {
        anteprima_->ricarica(percorsoAnteprima_);
    } else {
        anteprima_ = new FrmVideo(percorsoAnteprima_, form_);
        anteprima_->setAttribute(Qt::WA_DeleteOnClose);
    }
    anteprima_->show();
    anteprima_->raise();
    anteprima_->activateWindow();
}

QString DispositivoUscita::NomeStampante()
{
    IndiceStampante = -1;
    const QString valore = configurazioneStampanti().stampante();
    if (!valore.isEmpty()) {
        QString nome, porta;
        if (SeparaStampante(valore, nome, porta))
            return ui::printerLabel(nome, porta);
    } else {
        Frmlstamp scelta(*this, form_);
        scelta.exec();
        const QList<ui::Printer> lista = ui::printerSystem().printers();
        if (IndiceStampante >= 0 && IndiceStampante < lista.size())
            return NomeSuPorta(lista[IndiceStampante]);
    }
    const auto corrente = stampanteCorrente();
    return corrente ? NomeSuPorta(*corrente) : QString();
}

DispositivoUscita& dispositivo()
{
    static DispositivoUscita programma;
    return programma;
}

bool init_dispositivo(const ui::SaveFileRequest& cd) { return dispositivo().init_dispositivo(cd); }
void output_riga(QString& riga) { dispositivo().output_riga(riga); }
void chiudi_dispositivo() { dispositivo().chiudi_dispositivo(); }
QString NomeStampante() { return dispositivo().NomeStampante(); }
void ImpostaCarattere(const QString& tipo) { dispositivo().ImpostaCarattere(tipo); }

}  // namespace cellarix
