#pragma once
// The host document control the two add-ons carry on their main form: the host's document entry
// (or journal entry) raises its events on it, and the add-on reads, positions and writes the host
// document's body rows through its members. The host itself is simulated in the same process: the
// stand-in window of FinestraHost.h, or a UI script's `field`, `row` and `event` lines.
//
// The host document window is a set of fields by control id; a row event's window handle is the
// row window, whose parent is the document window. GetParent, GetDlgItem and SendMessageA with
// WM_GETTEXT read those fields as the add-ons read the host's own window.
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace cellarix::control {

using Hwnd = qint32;

inline constexpr Hwnd kFinestraDocumento = 0x5101;  // the host's document window
inline constexpr Hwnd kFinestraRiga = 0x5102;       // its body-row window
inline constexpr Hwnd kBaseCampi = 0x10000;         // a field's handle is this plus its control id

class Vasocx32 : public QObject {
    Q_OBJECT
public:
    explicit Vasocx32(QObject* parent = nullptr);
    ~Vasocx32() override;

    // The texts stored with the form (product label, program, host screen, program path); never read.
    QStringList impostazioni;

    // ---- members the add-on calls ----
    // Makes body row indice current.
    bool PosizionaRiga(int16_t indice);
    // Writes testo (up to a NUL) as body row indice; a row that exists is replaced, a row past the
    // last is added after it, as the next row. False for a negative index.
    bool ScriviRiga(const QString& testo, int16_t indice);
    // The text of body row indice; empty past the last row.
    QString LeggiRiga(int16_t indice);

    // ---- the host's side ----
    QStringList righe() const { return righe_; }
    int rigaCorrente() const { return corrente_; }
    // Sets a body row as the user typed it (no member call, nothing logged).
    void impostaRiga(int indice, const QString& testo);
    void eliminaRiga(int indice);
    // A new document: no rows, none current.
    void svuotaCorpo();
    // The row the user chose in the host's body (nothing logged).
    void impostaRigaCorrente(int indice);
    void impostaCampo(int id, const QString& testo);
    QString campo(int id) const { return campi_.value(id); }
    QMap<int, QString> campi() const { return campi_; }

    // Raises event numero with its arguments: 9 and 10 take none (the document window's handle is
    // passed); 12, 13 and 14 a function number and the document's key text; 17 a row index; 16, 18
    // and 22 to 25 a row index and the row text. The text that the add-on leaves in a by-reference
    // argument (16, 18) becomes the row. Event 12 empties the body first, as a new document begins.
    // Returns why the event cannot be raised, or an empty text.
    QString solleva(int numero, const QStringList& argomenti);
    // True once event 10 was raised or the add-on ended.
    bool chiuso() const { return chiuso_; }

    // The add-on ends the program on its own (a start-up it cannot complete): the host closes
    // without raising event 10.
    void terminaAddOn();

    // The host's window, which SetFocus activates.
    QPointer<QWidget> finestraHost;

    // The control whose document window the window functions read (the last one made).
    static Vasocx32* attivo();

Q_SIGNALS:
    void EventoApertura9(Hwnd finestra);
    void EventoChiusura10(Hwnd finestra);
    void EventoDocumento12(int16_t funzione, const QString& testo);
    void EventoDocumento13(int16_t funzione, const QString& testo);
    void EventoDocumento14(int16_t funzione, const QString& testo);
    void EventoRiga16(Hwnd finestra, int16_t riga, QString* testo);
    void EventoRiga17(Hwnd finestra, int16_t riga, const QString& terzo);
    void EventoRiga18(Hwnd finestra, int16_t riga, QString* testo);
    void EventoRiga22(Hwnd finestra, int16_t riga, const QString& testo);
    void EventoRiga23(Hwnd finestra, int16_t riga, const QString& testo);
    void EventoRiga24(Hwnd finestra, int16_t riga, const QString& testo);
    void EventoRiga25(Hwnd finestra, int16_t riga, const QString& testo);

    // For the host's window: the body changed; the session is over (event 10 raised, or the add-on
    // ended on its own).
    void corpoCambiato();
    // A new document begins (event 12, its body already emptied): the window empties its row too.
    void documentoIniziato();
    void rigaCorrenteCambiata(int indice);
    void sessioneFinita();

private:
    QStringList righe_;
    QMap<int, QString> campi_;
    int corrente_ = -1;
    bool chiuso_ = false;
};

// ---- the window functions, over the active control's document window ----
inline constexpr unsigned WM_GETTEXT = 0x000D;

// The document window for its row window; 0 for any other handle.
Hwnd GetParent(Hwnd finestra);
// The handle of the field with that control id in the document window; 0 when there is none.
Hwnd GetDlgItem(Hwnd finestra, int id);
// WM_GETTEXT: copies at most dimensione - 1 characters of the field's text (code page 1252) and a
// NUL into testo; returns the number of characters copied. 0 for other messages or unknown handles.
long SendMessageA(Hwnd finestra, unsigned messaggio, long dimensione, char* testo);
// Gives the host window the focus back.
void SetFocus(Hwnd finestra);

// The text up to its first NUL, as the host reads a text the add-on hands back.
QString finoANul(const QString& testo);

}  // namespace cellarix::control
