/*
 * Holds the rows, the current row and the fields of one simulated host document, and turns
 * numbered events with text arguments into signals. Directly connected handlers run inside
 * solleva, so the add-on reads and writes rows while the event is still being raised, and the
 * order of the steps around each emit decides what it sees. PosizionaRiga, ScriviRiga and
 * LeggiRiga log the call before they check the index, so refused calls show in the log too. The
 * window functions reach the fields through the one active control, which the constructor sets.
 */
#include "platform/control/Vasocx32.h"

#include "platform/ui/ScriptDriver.h"
#include "platform/ui/UiRecorder.h"
#include "shared/codec/Cp1252.h"

#include <algorithm>
#include <cstring>

namespace cellarix::control {

namespace {

Vasocx32* controlloAttivo = nullptr;

void registra(const QString& riga)
{
    ui::writeScriptLog(riga);
}

// The whole text must be a number in the range: "12x" gives false. valore is overwritten even
// then, so it counts only after true.
bool intero(const QString& testo, int minimo, int massimo, int& valore)
{
    bool ok = false;
    valore = testo.toInt(&ok);
    return ok && valore >= minimo && valore <= massimo;
}

}  // namespace

QString finoANul(const QString& testo)
{
    const qsizetype nul = testo.indexOf(QChar(0));
    return nul < 0 ? testo : testo.left(nul);
}

Vasocx32::Vasocx32(QObject* parent) : QObject(parent)
{
    controlloAttivo = this;
}

Vasocx32::~Vasocx32()
{
    // A control destroyed after a newer one was made leaves the newer one active.
    if (controlloAttivo == this)
        controlloAttivo = nullptr;
}

Vasocx32* Vasocx32::attivo()
{
    return controlloAttivo;
}

bool Vasocx32::PosizionaRiga(int16_t indice)
{
    registra(QStringLiteral("POSITION\t%1").arg(indice));
    if (indice < 0)
        return false;
    impostaRigaCorrente(indice);
    return true;
}

void Vasocx32::impostaRigaCorrente(int indice)
{
    // A slot that sets the same row again ends here instead of signalling once more.
    if (indice == corrente_)
        return;
    corrente_ = indice;
    Q_EMIT rigaCorrenteCambiata(indice);
}

bool Vasocx32::ScriviRiga(const QString& testo, int16_t indice)
{
    const QString riga = finoANul(testo);
    // The log keeps the index asked for, not the one the row lands on: index 4 over two rows is
    // logged as 4 and stored at 2.
    registra(QStringLiteral("ROW\t%1\t").arg(indice) + ui::logField(riga));
    if (indice < 0)
        return false;
    // The host's body has no empty rows: a row past the last one follows it.
    impostaRiga(std::min<int>(indice, int(righe_.size())), riga);
    return true;
}

QString Vasocx32::LeggiRiga(int16_t indice)
{
    registra(QStringLiteral("READ\t%1").arg(indice));
    return indice >= 0 && indice < righe_.size() ? righe_.at(indice) : QString();
}

void Vasocx32::impostaRiga(int indice, const QString& testo)
{
    if (indice < 0)
        return;
    // Unlike ScriviRiga, this fills a gap with empty rows: index 2 on an empty body leaves two
    // empty rows before the text.
    while (righe_.size() <= indice)
        righe_.append(QString());
    righe_[indice] = finoANul(testo);
    Q_EMIT corpoCambiato();
}

void Vasocx32::eliminaRiga(int indice)
{
    if (indice < 0 || indice >= righe_.size())
        return;
    righe_.removeAt(indice);
    Q_EMIT corpoCambiato();
}

void Vasocx32::svuotaCorpo()
{
    righe_.clear();
    // The rows are gone before this signal, so its slots already find an empty body.
    impostaRigaCorrente(-1);
    Q_EMIT corpoCambiato();
}

void Vasocx32::impostaCampo(int id, const QString& testo)
{
    campi_.insert(id, testo);
}

QString Vasocx32::solleva(int numero, const QStringList& a)
{
    const auto argomenti = [&a](int quanti) { return a.size() == quanti; };
    int valore = 0;
    switch (numero) {
    case 9:
    case 10:
        if (!argomenti(0))
            return QStringLiteral("event %1 takes no arguments").arg(numero);
        if (chiuso_)
            return {};
        if (numero == 9) {
            Q_EMIT EventoApertura9(kFinestraDocumento);
        } else {
            // Set before the signal, so that a handler which causes event 10 again while it closes
            // stops at the check above. sessioneFinita follows once the directly connected
            // handlers have returned.
            chiuso_ = true;
            Q_EMIT EventoChiusura10(kFinestraDocumento);
            Q_EMIT sessioneFinita();
        }
        return {};
    case 12:
    case 13:
    case 14: {
        if (!argomenti(2) || !intero(a.at(0), -32768, 32767, valore))
            return QStringLiteral("event %1 takes a function number and a text").arg(numero);
        const auto funzione = int16_t(valore);
        if (numero == 12) {
            // The host begins every document with an empty body, whoever raised the event.
            svuotaCorpo();
            // The add-on's handler comes last, so the rows it writes for the new document are not
            // wiped.
            Q_EMIT documentoIniziato();
            Q_EMIT EventoDocumento12(funzione, a.at(1));
        }
        else if (numero == 13)
            Q_EMIT EventoDocumento13(funzione, a.at(1));
        else
            Q_EMIT EventoDocumento14(funzione, a.at(1));
        return {};
    }
    case 17:
        if (!argomenti(1) || !intero(a.at(0), 0, 32767, valore))
            return QStringLiteral("event 17 takes a row index");
        // Only announces the removal: the row stays in the body until eliminaRiga is called.
        Q_EMIT EventoRiga17(kFinestraRiga, int16_t(valore), QString());
        return {};
    case 16:
    case 18:
    case 22:
    case 23:
    case 24:
    case 25: {
        if (!argomenti(2) || !intero(a.at(0), 0, 32767, valore))
            return QStringLiteral("event %1 takes a row index and a text").arg(numero);
        const auto riga = int16_t(valore);
        if (numero == 16 || numero == 18) {
            QString testo = a.at(1);
            // The row being confirmed is in the host's body while the add-on works on it: rows the
            // add-on writes past the end follow it.
            if (numero == 16 && riga >= righe_.size())
                impostaRiga(riga, testo);
            // testo is a local passed by address: the handler must be directly connected and must
            // not keep the pointer.
            if (numero == 16)
                Q_EMIT EventoRiga16(kFinestraRiga, riga, &testo);
            else
                Q_EMIT EventoRiga18(kFinestraRiga, riga, &testo);
            // What the add-on left in the text becomes the row.
            const QString reso = finoANul(testo);
            registra(QStringLiteral("RETURN\t%1\t%2\t").arg(numero).arg(riga) + ui::logField(reso));
            impostaRiga(riga, reso);
        } else if (numero == 22) {
            Q_EMIT EventoRiga22(kFinestraRiga, riga, a.at(1));
        } else if (numero == 23) {
            Q_EMIT EventoRiga23(kFinestraRiga, riga, a.at(1));
        } else if (numero == 24) {
            Q_EMIT EventoRiga24(kFinestraRiga, riga, a.at(1));
        } else {
            Q_EMIT EventoRiga25(kFinestraRiga, riga, a.at(1));
        }
        return {};
    }
    default:
        return QStringLiteral("the control has no event %1").arg(numero);
    }
}

void Vasocx32::terminaAddOn()
{
    chiuso_ = true;
    Q_EMIT sessioneFinita();
}

Hwnd GetParent(Hwnd finestra)
{
    return finestra == kFinestraRiga ? kFinestraDocumento : 0;
}

Hwnd GetDlgItem(Hwnd finestra, int id)
{
    Vasocx32* c = Vasocx32::attivo();
    // A field set to an empty text still has a handle; an id that was not set has none.
    if (!c || finestra != kFinestraDocumento || !c->campi().contains(id))
        return 0;
    return kBaseCampi + id;
}

long SendMessageA(Hwnd finestra, unsigned messaggio, long dimensione, char* testo)
{
    Vasocx32* c = Vasocx32::attivo();
    if (!c || messaggio != WM_GETTEXT || finestra <= kBaseCampi || !testo || dimensione <= 0)
        return 0;
    const int id = finestra - kBaseCampi;
    if (!c->campi().contains(id))
        return 0;
    // Encoded first and then cut, so the limit counts bytes: with dimensione 30 at most 29 are
    // copied and the NUL fits at index 29.
    const QByteArray byte = cp1252::encode(c->campo(id)).left(dimensione - 1);
    std::memcpy(testo, byte.constData(), size_t(byte.size()));
    testo[byte.size()] = '\0';
    return long(byte.size());
}

void SetFocus(Hwnd finestra)
{
    Vasocx32* c = Vasocx32::attivo();
    if (c && c->finestraHost && finestra == kFinestraDocumento) {
        c->finestraHost->activateWindow();
        c->finestraHost->raise();
    }
}

}  // namespace cellarix::control
