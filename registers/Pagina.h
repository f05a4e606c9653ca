#pragma once
// The page frame of a statutory register: numbered pages that start with the heading lines, and a
// last page closed by a line of asterisks and a diagonal through its free lines.
//
// The heading lines live in RigheTestata, indexed as the register numbers them; the register says
// which lines make the heading, in which order, which line carries the page number (columns 125 to
// 128) and which closes a page. The trade register's: heading 0 to 7, number in 1, closing line 9;
// the bottling and tax-stamp registers': heading 1 to 8 (the bottling register may add 9 before 8),
// number in 2, closing line 10.
//
// Paging: a section starts with Cr = 0 and Primst = 0. Before each body line Cr - 1; when Cr is then
// negative a new page starts and Cr - 1 again. Only the printer has pages: on it a page that follows
// another is preceded by the closing line and an eject; the preview and a text file run on.
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace cellarix {
class DispositivoUscita;
}

namespace cellarix::registri {

struct FormaPagina {
    QList<int> testata{0, 1, 2, 3, 4, 5, 6, 7};
    int rigaNumero = 1;
    int rigaChiusura = 9;
    int righe = 10;  // size of RigheTestata
};

// Where the frame writes: a line, the page eject, and whether the output is the printer now.
struct UscitaPagina {
    std::function<void(QString&)> riga;
    // A line given as Windows-1252 bytes; when not set, riga takes their text.
    std::function<void(QByteArrayView)> byte;
    std::function<void()> espelli;
    std::function<bool()> suStampante;
};
// The program's output device: output_riga and output_byte, the printer's new page, and the dstampa
// printer option.
UscitaPagina UscitaDispositivo(DispositivoUscita& dispositivo);

class PaginaRegistro {
public:
    explicit PaginaRegistro(FormaPagina forma = {});

    FormaPagina forma;
    QStringList RigheTestata;
    int16_t npag = 0;
    int16_t Primst = 0;
    int16_t Cr = 0;
    // Page geometry of the output device.
    int16_t LunghezzaPagina = 66;
    int16_t MargineAlto = 0;
    int16_t MargineBasso = 0;

    UscitaPagina uscita;

    // A print starts: page number, first-page state and free lines to 0.
    void inizia();
    // A section (the summary after the register) starts its own first page; numbers go on.
    void nuovaSezione();

    // Starts a page: number, closing line and eject on the printer when a page is open, the top
    // margin, the heading lines; Cr = the body lines the page holds.
    void NuovaPagina();
    // Closes the last page: the closing line (chiusura, or the register's closing line), the
    // diagonal over Cr - 1 lines, the eject on the printer. Cr is not changed.
    void ChiusuraPagina();
    void ChiusuraPagina(const QString& chiusura);

    // One body line under the paging rule.
    void scrivi(QString riga);
    // The same of a line of Windows-1252 bytes.
    void scrivi(QByteArrayView riga);
    // A line outside the rule (a footnote): it takes one free line itself.
    void scriviNota(QString riga);

private:
    void emetti(QString riga);
    void emetti(QByteArrayView riga);
    // Cr taken for one body line, and a page started when none is free.
    void prendiRiga();
};

// The page geometry of the configured printer ("Lunghezza", "Top", "Bottom" of its section; 66 lines
// when not given), also for the preview and a text file, which are paged as the printer would be.
void ImpostaGeometria(PaginaRegistro& pagina, const DispositivoUscita& dispositivo);

}  // namespace cellarix::registri
