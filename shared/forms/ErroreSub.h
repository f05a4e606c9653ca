#pragma once
// Run-time errors and the suite's error box. A procedure that traps its errors runs its body through
// ProteggiSub, or each of its steps where it goes on with the next statement after an error; whatever
// a step throws is shown as
//   "Si è verificato il seguente errore nella Sub " + name + " :" + line break + number + "-" + description
// with the critical icon.
#include <QString>

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <utility>

namespace cellarix {

// A run-time error with the number and text the programs show for it.
class ErroreEsecuzione : public std::runtime_error {
public:
    ErroreEsecuzione(int32_t numero, const QString& descrizione)
        : std::runtime_error(descrizione.toStdString()), numero_(numero), descrizione_(descrizione)
    {
    }
    // A file that could not be written: its name and the system's reason, both also in the description.
    ErroreEsecuzione(int32_t numero, const QString& descrizione, const QString& file, const QString& causa)
        : ErroreEsecuzione(numero, descrizione)
    {
        file_ = file;
        causa_ = causa;
    }
    int32_t numero() const { return numero_; }
    QString descrizione() const { return descrizione_; }
    // The file and the reason of a file's failure; empty for any other error.
    QString file() const { return file_; }
    QString causa() const { return causa_; }

private:
    int32_t numero_;
    QString descrizione_;
    QString file_;
    QString causa_;
};

// The numbers and texts of the errors the suite meets most.
namespace errore {
inline constexpr int32_t ChiamataNonValida = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t MemoriaEsaurita = 7;
inline constexpr int32_t IndiceFuoriIntervallo = 9;
inline constexpr int32_t NumeroFileNonValido = 52;
inline constexpr int32_t ErroreIO = 57;
inline constexpr int32_t AccessoNegato = 75;
inline constexpr int32_t PercorsoNonTrovato = 76;
inline constexpr int32_t ErroreStampante = 482;
// The description shown for number (empty for a number not listed).
QString descrizione(int32_t numero);
// An ErroreEsecuzione with that number and its description.
ErroreEsecuzione di(int32_t numero);
// The same for the file that could not be written, and why: "<description>: <file>: <causa>".
ErroreEsecuzione diFile(int32_t numero, const QString& file, const QString& causa);
}  // namespace errore

// Number and description of any exception: an ErroreEsecuzione as it is, an overflow of the number
// routines as error 6, memory as 7, anything else as 5 with its own text.
std::pair<int32_t, QString> descriviErrore(const std::exception& e);

QString TestoErroreSub(const QString& nomeSub, int32_t numero, const QString& descrizione);
void MostraErroreSub(const QString& nomeSub, int32_t numero, const QString& descrizione);
void MostraErroreSub(const QString& nomeSub, const std::exception& e);

// Runs body; an exception shows the error box for nomeSub and gives false.
template <class F>
bool ProteggiSub(const QString& nomeSub, F&& body)
{
    try {
        std::forward<F>(body)();
        return true;
    } catch (const std::exception& e) {
        MostraErroreSub(nomeSub, e);
        return false;
    }
}

}  // namespace cellarix
