#pragma once
// Another user's program on the same company (cellarix_bloccante): it takes locks on request, and the
// locks stay until it ends.
#include <QByteArray>
#include <QProcess>
#include <QString>

namespace cellarix::testing {

class AltroUtente {
public:
    // cartellaWindows names the company's Windows folder; empty, the test's own environment says it.
    explicit AltroUtente(const QString& cartellaWindows = {});
    ~AltroUtente();
    AltroUtente(const AltroUtente&) = delete;
    AltroUtente& operator=(const AltroUtente&) = delete;

    // Its first line: "ready 1" when its session on the company started.
    QByteArray avvio() const { return avvio_; }
    // "1 0" when it locked the record of the file whose key 1 the image holds.
    QByteArray blocca(int16_t file, const QByteArray& immagine);
    // "1 0" when it took the company's store for a write of its own (other programs' writes wait),
    // and when it gave it back.
    QByteArray tieniArchivio();
    QByteArray lasciaArchivio();
    // Ends it, and with it its locks.
    void termina();

private:
    QByteArray risposta();
    QProcess processo_;
    QByteArray avvio_;
};

}  // namespace cellarix::testing
