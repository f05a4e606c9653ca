#pragma once
// A company generated into a temporary folder for a benchmark.
#include "platform/host/RecordManager.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "testing/TempCompany.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace cellarix::bench {

// The same sequence on every run, so that each run measures the same company.
class Caso {
public:
    explicit Caso(quint32 seme) : seme_(seme) {}
    quint32 operator()(quint32 n)
    {
        seme_ = seme_ * 1664525u + 1013904223u;
        return (seme_ >> 8) % n;
    }

private:
    quint32 seme_;
};

inline QString cifre(long n, int larghezza)
{
    return QString::number(n).rightJustified(larghezza, u'0');
}

// A movement's originating document, as real data has it: each movement its own document, of its
// own date, so that key 2 orders the movements otherwise than they were written.
inline void DocumentoOrigine(rec::Record& m, int i)
{
    namespace M = rec::RecMovmag;
    m.set(M::DepDocOrig, m.get(M::CodDep));
    m.set(M::DataDocOrig, m.get(M::DataDocMov));
    m.set(M::TipoDocOrig, m.get(M::TipoDocMov).trimmed().isEmpty() ? QStringLiteral("B") : m.get(M::TipoDocMov));
    m.set(M::NumDocOrig, cifre(i % 999999 + 1, 6));
    m.set(M::SerieDocOrig, QString(QChar(u'A' + i / 999999 % 26)));
    m.set(M::RigaDocOrig, u"001");
}

// The i-th movement of the clean-up's companies: a sale of 2024 or 2025 on one of four deposits, of
// one of articoli articles, five to a document; the draws from caso in this order, so that every
// company made with one seed holds the same movements.
inline rec::Record MovimentoPulizia(Caso& caso, int i, int articoli)
{
    namespace M = rec::RecMovmag;
    rec::Record m(M::type);
    const QString data = QString::number(2024 + int(caso(2))) + cifre(1 + caso(12), 2) + cifre(1 + caso(28), 2);
    m.set(M::CodDep, cifre(caso(4), 3));
    m.set(M::ProgrMov, u"000000");
    m.set(M::CodArt, QStringLiteral("ART") + cifre(caso(articoli), 5));
    m.set(M::DataReg, data);
    m.set(M::DataDocMov, data);
    m.set(M::TipoDocMov, u"F");
    m.set(M::NumDoc, cifre(i / 5 + 1, 6));
    m.set(M::RigaMov, cifre(i + 1, 5).right(5));
    m.set(M::StornoMov, u"0");
    m.set(M::CodCausale, u"010");
    m.set(M::QtaMov, double(1 + caso(50)));
    m.set(M::ValoreMov, double(1 + caso(500)));
    return m;
}

// A temporary company opened on handle h with the files listed, filled by genera() in one
// transaction; pronta says whether all of it was written.
class AziendaGenerata {
public:
    AziendaGenerata(qintptr h, std::initializer_list<int16_t> file) : h_(h), file_(file) {}
    virtual ~AziendaGenerata() = default;

    testing::TempCompany azienda;
    bool pronta = false;

protected:
    // Called by the derived constructor, once genera() can run.
    void prepara()
    {
        if (!azienda.isValid() || host::VBInit(h_) != 1)
            return;
        for (int16_t f : file_)
            if (host::AperturaFile(h_, f, 2) <= 0)
                return;
        if (!host::IniziaTransazione(h_))
            return;
        pronta = genera() && host::ConfermaTransazione(h_);
        if (!pronta)
            host::AnnullaTransazione(h_);
    }

    virtual bool genera() = 0;

    bool scrivi(int16_t file, const rec::Record& r)
    {
        return host::ScritturaRec32(h_, file, r.image()) > 0 && host::UnlockRec(h_, file, r.image(), 1) >= 0;
    }

private:
    qintptr h_;
    std::vector<int16_t> file_;
};

}  // namespace cellarix::bench
