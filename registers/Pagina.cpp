/*
 * Lays out a register's pages line by line through callbacks, so the paging knows nothing of the
 * device behind them. A body line passes through scrivi, which takes a free line from Cr, has
 * NuovaPagina run when none is left, blanks control bytes and hands the text to emetti.
 * ImpostaGeometria belongs before the first page, since NuovaPagina computes Cr from the length
 * and margins; RigheTestata is read afresh at each page, so its text may change between pages.
 */
#include "registers/Pagina.h"

#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/output/RigaByte.h"
#include "shared/text/VbText.h"

#include <stdexcept>

namespace cellarix::registri {

// The callbacks hold d by reference, so the device must outlive the frame they are given to.
// suStampante asks at each call, so a later change of the output choice is seen.
UscitaPagina UscitaDispositivo(DispositivoUscita& d)
{
    UscitaPagina u;
    u.riga = [&d](QString& riga) { d.output_riga(riga); };
    u.byte = [&d](QByteArrayView riga) { d.output_byte(riga); };
    u.espelli = [&d] { d.NuovaPaginaStampante(); };
    u.suStampante = [&d] { return d.opzioneScelta() == 0; };
    return u;
}

void ImpostaGeometria(PaginaRegistro& pagina, const DispositivoUscita& d)
{
    if (d.StampanteImpostata == 1) {
        // The printer's opening has read them already.
        pagina.LunghezzaPagina = d.LunghezzaPagina < 1 ? int16_t(66) : d.LunghezzaPagina;
        pagina.MargineAlto = d.MargineAlto;
        pagina.MargineBasso = d.MargineBasso;
        return;
    }
    const ConfigurazioneStampanti c = configurazioneStampanti();
    QString nome;
    QString porta;
    SeparaStampante(c.stampante(), nome, porta);
    const QString sezione = nome + QLatin1Char(',') + porta;
    // A value that overflows counts as 0: no margin, or for the length the 66 lines set below.
    const auto numero = [&](const char* chiave) -> int16_t {
        try {
            return vb::CInt(vb::Val(LeggiStringaIni(QString::fromLatin1(chiave), {}, sezione, c.file)));
        } catch (const std::overflow_error&) {
            return 0;
        }
    };
    pagina.LunghezzaPagina = numero("Lunghezza");
    if (pagina.LunghezzaPagina < 1)
        pagina.LunghezzaPagina = 66;
    // Landscape wins over the configured length, so it is applied after it.
    if (d.StampaOrizzontale == 1)
        pagina.LunghezzaPagina = 48;
    pagina.MargineAlto = numero("Top");
    pagina.MargineBasso = numero("Bottom");
}

PaginaRegistro::PaginaRegistro(FormaPagina f) : forma(std::move(f))
{
    for (int i = 0; i < forma.righe; ++i)
        RigheTestata << QString();
}

void PaginaRegistro::inizia()
{
    npag = 0;
    nuovaSezione();
}

void PaginaRegistro::nuovaSezione()
{
    Primst = 0;
    Cr = 0;
}

void PaginaRegistro::emetti(QString riga)
{
    if (uscita.riga)
        uscita.riga(riga);
}

void PaginaRegistro::emetti(QByteArrayView riga)
{
    if (uscita.byte) {
        uscita.byte(riga);
    } else if (uscita.riga) {
        QString testo = cp1252::decode(riga);
        uscita.riga(testo);
    }
}

void PaginaRegistro::NuovaPagina()
{
    ++npag;
    QString& numerata = RigheTestata[forma.rigaNumero];
    if (numerata.size() < 128)
        numerata = numerata.leftJustified(128);
    const QString numero = QString::number(npag);
    // Page 12 gives 0012; from 10000 on the last four digits remain.
    numerata.replace(124, 4, (QStringLiteral("0000") + numero).right(4));

    const bool stampante = uscita.suStampante && uscita.suStampante();
    // Primst is 1 once a page of the section is open; a section's first page has nothing to close.
    if (stampante && Primst == 1) {
        emetti(RigheTestata[forma.rigaChiusura]);
        if (uscita.espelli)
            uscita.espelli();
    } else {
        Primst = 1;
    }
    for (int i = 0; i < MargineAlto; ++i)
        emetti(QString());
    int scritte = 0;
    for (int k : forma.testata) {
        if (RigheTestata[k].isEmpty())
            continue;
        emetti(RigheTestata[k]);
        ++scritte;
    }
    // With 66 lines, no margins and 8 headings Cr is 54; empty headings are not counted and leave
    // their line to the body.
    Cr = int16_t(LunghezzaPagina - scritte - MargineAlto - MargineBasso - 4);
}

void PaginaRegistro::ChiusuraPagina()
{
    ChiusuraPagina(RigheTestata[forma.rigaChiusura]);
}

void PaginaRegistro::ChiusuraPagina(const QString& chiusura)
{
    emetti(chiusura);
    // Cr 4 gives three lines, with 1, 3 and 5 blanks before the asterisks.
    for (int i = 1, k = Cr; k >= 2; ++i, --k)
        emetti(QString(2 * i - 1, u' ') + QStringLiteral("***"));
    if (uscita.suStampante && uscita.suStampante() && uscita.espelli)
        uscita.espelli();
}

void PaginaRegistro::prendiRiga()
{
    --Cr;
    if (Cr < 0) {
        NuovaPagina();
        --Cr;
    }
}

// A register is fixed text: a byte of a record's text that shows as none (a NUL, a control byte)
// is printed as the blank its column holds it with.
void PaginaRegistro::scrivi(QString riga)
{
    prendiRiga();
    ControlliInBianchi(riga);
    emetti(std::move(riga));
}

void PaginaRegistro::scrivi(QByteArrayView riga)
{
    prendiRiga();
    if (ConByteDiControllo(riga)) [[unlikely]] {
        QByteArray pulita = riga.toByteArray();
        ControlliInBianchi(pulita.data(), pulita.size());
        emetti(QByteArrayView(pulita));
        return;
    }
    emetti(riga);
}

// Cr may go negative here; the next scrivi then starts a page.
void PaginaRegistro::scriviNota(QString riga)
{
    --Cr;
    ControlliInBianchi(riga);
    emetti(std::move(riga));
}

}  // namespace cellarix::registri
