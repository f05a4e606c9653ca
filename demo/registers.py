"""The registers: what the trade, tax-stamp and excise registers printed definitively and what
is left to print, the bottling register never printed, and the excise rates and parameters."""

import datetime as dt

from base import BASE, d8, expect
from cellar import CELLAR_PARAMETER_FILE
from records import make


# ---------------------------------------------------------------------------
# Trade register (VELMRTRA): the wine register of deposit 000 was printed
# definitively up to the end of 2025, so the movements it printed carry its mark
# "C" at position 7 of their register flags and the deposit record keeps the date
# and the last line number at position 3 of its progress fields; deposit 001 was
# never printed. Categories, formats, the causals 261/262 and the wine movements
# come from the articles and the movements.
# ---------------------------------------------------------------------------
TRADE_REGISTER_DEPOSIT = "000"
TRADE_REGISTER_LAST_PRINT = dt.date(2025, 12, 31)


def trade_register_records(files):
    articles = {a["CodArt"]: a for a in files["angart"]}
    formats = {a["Capacita"] for a in articles.values()
               if a.get("GruppoMerc") == "TV" and a.get("SottogruppoMerc", "").upper() == "FRM"}
    signs = {c["CodCaum"]: c.get("SegnoCausale", "") for c in files["tabcom"] if c.get("CodTabella") == "CM "}

    def on_register(m):
        a = articles.get(m["CodArt"])
        if a is None or a.get("GruppoMerc", "").upper() == "TV" or not m.get("QtaMov"):
            return False
        cat = articles.get(a.get("CodCategoria", ""))
        return (cat is not None and cat.get("SottogruppoMerc", "").upper() == "CAT"
                and a.get("Capacita") in formats and signs.get(m["CodCausale"]) in ("1", "2"))

    last = d8(TRADE_REGISTER_LAST_PRINT)
    lines = 0
    for m in sorted(files["movmag"], key=lambda m: (m["DataReg"], m["DataDocMov"], m["NumDoc"], m["RigaMov"])):
        if m["CodDep"] != TRADE_REGISTER_DEPOSIT or m["DataReg"] > last or not on_register(m):
            continue
        flag = m.get("FlagRegistri", "").ljust(8)
        m["FlagRegistri"] = flag[:6] + "C" + flag[7:]
        lines += 1
    for d in files["tabazi"]:
        if d["type"] == "RecDeposito" and d["CodDeposito"] == TRADE_REGISTER_DEPOSIT:
            dates = d.get("UltStampaReg", "").ljust(30)
            numbers = d.get("UltRigaReg", "").ljust(30)
            d["UltStampaReg"] = (dates[:2] + TRADE_REGISTER_LAST_PRINT.strftime("%d%m%Y") + dates[10:]).rstrip()
            d["UltRigaReg"] = (numbers[:4] + "%06d" % lines + numbers[10:]).rstrip()


# ---------------------------------------------------------------------------
# Tax-stamp register (VELMRSTP): the stamps are the CIA/CIV pseudo-articles, the
# stamped articles the wines whose CodContrVendita names a CIV stamp. The register
# of deposit 000 was printed definitively up to the end of 2025: the movements it
# printed carry "S" at position 7 of their register flags ("c" where the trade
# register had put its "C"), and the deposit keeps the date and the last line at
# position 23 of its progress fields. 2026 is left to print.
# ---------------------------------------------------------------------------
TAX_STAMP_DEPOSIT = "000"
TAX_STAMP_LAST_PRINT = dt.date(2025, 12, 31)


def tax_stamp_register_records(files):
    articles = {a["CodArt"]: a for a in files["angart"]}
    stamps = {c for c, a in articles.items()
              if a.get("GruppoMerc") == "TV" and a.get("SottogruppoMerc", "").upper() in ("CIA", "CIV")}
    signs = {c["CodCaum"]: c.get("SegnoCausale", "") for c in files["tabcom"] if c.get("CodTabella") == "CM "}

    def on_register(m):
        a = articles.get(m["CodArt"])
        if a is None or not m.get("QtaMov") or signs.get(m["CodCausale"]) not in ("1", "2"):
            return False
        if a.get("GruppoMerc", "").upper() == "TV":
            return m["CodArt"] in stamps
        stamp = a.get("CodContrVendita", "")[:13].strip()
        return stamp in stamps and articles[stamp].get("SottogruppoMerc", "").upper() == "CIV"

    last = d8(TAX_STAMP_LAST_PRINT)
    lines = 0
    for m in files["movmag"]:
        if m["CodDep"] != TAX_STAMP_DEPOSIT or m["DataReg"] > last or not on_register(m):
            continue
        flag = m.get("FlagRegistri", "").ljust(8)
        m["FlagRegistri"] = flag[:6] + ("c" if flag[6] == "C" else "S") + flag[7:]
        lines += 1
    for d in files["tabazi"]:
        if d["type"] == "RecDeposito" and d["CodDeposito"] == TAX_STAMP_DEPOSIT:
            dates = d.get("UltStampaReg", "").ljust(30)
            numbers = d.get("UltRigaReg", "").ljust(30)
            d["UltStampaReg"] = (dates[:22] + TAX_STAMP_LAST_PRINT.strftime("%d%m%Y")).rstrip()
            d["UltRigaReg"] = (numbers[:24] + "%06d" % lines).rstrip()


# ---------------------------------------------------------------------------
# Bottling register (VELMRBOT): the simulation bottles in deposit 000 all year
# round, each bottling a "245" load per bottle format and a "250" processing
# loss on the bulk wine. The register was never printed definitively: no
# movement carries its mark at position 6 and the deposits keep no date or line
# at its position 13, so its first print takes a whole year.
# ---------------------------------------------------------------------------
BOTTLING_REGISTER_DEPOSIT = "000"


def check_bottling_register(files):
    articles = {a["CodArt"]: a for a in files["angart"]}
    formats = {a["Capacita"] for a in articles.values()
               if a.get("GruppoMerc") == "TV" and a.get("SottogruppoMerc", "").upper() == "FRM"}
    for year in ("2025", "2026"):
        bottled = {articles[m["CodArt"]].get("Capacita") for m in files["movmag"]
                   if m["CodDep"] == BOTTLING_REGISTER_DEPOSIT and m["CodCausale"] == "245"
                   and m["DataReg"][:4] == year}
        expect(len(bottled & formats) >= 3, f"bottling register: {year} bottles in fewer than three formats")
    for m in files["movmag"]:
        expect(m.get("FlagRegistri", "").ljust(8)[5] == " ", f"{m['_where']}: bottling register mark")
    for d in files["tabazi"]:
        if d["type"] == "RecDeposito":
            expect(not d.get("UltStampaReg", "").ljust(30)[12:20].strip()
                   and not d.get("UltRigaReg", "").ljust(30)[14:20].strip(),
                   f"{d['_where']}: bottling register progressives")


# ---------------------------------------------------------------------------
# Excise register (VELMREXC): the wine sold under causal 050 from deposit 000 to the
# customers of Germany, Austria and the Netherlands travels under an accompanying
# document. Price lists "DE", "AT" and "NL" hold the excise rate per hectolitre of
# each wine category for that state (the register reads list "000" of the category
# with the state as variant). Copy no. 3 of most documents older than two months
# came back: each such shipment has its return movement (causal 264, the same
# customer, document and article, registered 20 days after the document); every
# fifth older shipment and the recent ones still wait for theirs. The register was
# never printed definitively.
# ---------------------------------------------------------------------------
EXCISE_DEPOSIT = "000"
EXCISE_CAUSAL = "050"
EXCISE_RETURN = "264"
EXCISE_RATES = {"DE": ("Accise Germania", 18.0), "AT": ("Accise Austria", 21.0), "NL": ("Accise Paesi Bassi", 88.0)}
EXCISE_RETURNED_BEFORE = dt.date(2026, 10, 1)


def excise_cents(article, rate, quantity):
    """The excise of a register line in cents, as the register works it out: the litres times the
    rate per hectolitre at 100 %, rounded up to the next cent."""
    amount = abs(((article.get("Capacita", 0.0) * abs(quantity)) * (rate / 100)) * 100 / 100)
    if int(amount / 0.01) * 0.01 < amount:
        amount = int(amount / 0.01 + 1) * 0.01
    return round(amount * 100)


def excise_parameters(files, shipped, categories, nation, dest):
    """The register's section of VE___PRW.TXT, euro-era: the full rate (100 %) rounded to the cent,
    and a guarantee of deposit 000 that covers a year of these shipments. The register was never
    printed, so its first print starts on 1 January of the base year: the balance it starts from is
    the guarantee less the excise of the documents still open then (shipped before that day, their
    copy not yet back), which come back in the print as returns."""
    articles = {a["CodArt"]: a for a in files["angart"]}
    total = 0.0
    for m in shipped:
        a = articles[m["CodArt"]]
        rate = EXCISE_RATES[nation["%06d" % m["CodClFo"]]][1] + categories.index(a["CodCategoria"])
        total += a.get("Capacita", 0.0) * abs(m["QtaMov"]) * rate / 100
    guarantee = (int(total * 1.5) // 1000 + 1) * 1000
    start = d8(dt.date(BASE.year, 1, 1))
    open_cents = 0
    for m in files["movmag"]:
        if m["CodDep"] != EXCISE_DEPOSIT or m["CodCausale"] not in (EXCISE_CAUSAL, EXCISE_RETURN) \
                or m["DataReg"] >= start:
            continue
        state = nation.get("%06d" % m.get("CodClFo", 0))
        a = articles.get(m["CodArt"], {})
        if state not in EXCISE_RATES or not a.get("CodCategoria"):
            continue
        cents = excise_cents(a, EXCISE_RATES[state][1] + categories.index(a["CodCategoria"]), m["QtaMov"])
        open_cents += -cents if m["CodCausale"] == EXCISE_RETURN else cents
    expect(0 <= open_cents < guarantee * 100, "excise register: the open documents exceed the guarantee")
    balance = guarantee * 100 - open_cents
    keys = [("Val_Depos_Garanzia" + EXCISE_DEPOSIT, "%d,00" % guarantee),
            ("Val_Depos_UltimaSt" + EXCISE_DEPOSIT, "%d,%02d" % divmod(balance, 100)),
            ("Progr_RigaDeposito" + EXCISE_DEPOSIT, "0"), ("Data_Ultima_Stampa" + EXCISE_DEPOSIT, "0"),
            ("Percent_CalcoloAccisa", "100"), ("Arrotondamento_Accisa", "0,01"),
            ("ParteAlfaNumerica_DAA", " "), ("ParteAlfaNumerica_DAS", ""), ("ParteAlfaNumerica_XAB", ""),
            ("Codice_CausaleRientro", EXCISE_RETURN)]
    lines = ["[GESTIONE REGISTRI ACCISE]"] + [f"{k}={v}" for k, v in keys]
    with open(dest / CELLAR_PARAMETER_FILE, "ab") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))


def excise_register_records(files, dest):
    nation = {r["CodClienteAna"]: r.get("CodNazione", "") for r in files["anagra"]}
    articles = {a["CodArt"]: a for a in files["angart"]}
    categories = sorted(c for c, a in articles.items()
                        if a.get("GruppoMerc") == "TV" and a.get("SottogruppoMerc", "").upper() == "CAT")
    for state, (descr, rate) in EXCISE_RATES.items():
        files["anagrafe-listini"].append(make("RecAnaListino", dict(CodListino=state, DescrListino=descr)))
        for n, cat in enumerate(categories):
            files["listini"].append(make("RecListino", dict(
                DepListino="000", CodArt=cat, CodListino=state, CodArt2=cat, DepListino2="000",
                CodListino2=state, CodListino3=state, DepListino3="000", CodArt3=cat,
                PrezzoListino=rate + n)))
    shipped = [m for m in files["movmag"]
               if m["CodDep"] == EXCISE_DEPOSIT and m["CodCausale"] == EXCISE_CAUSAL
               and nation.get("%06d" % m.get("CodClFo", 0)) in EXCISE_RATES
               and articles.get(m["CodArt"], {}).get("CodCategoria")]
    shipped.sort(key=lambda m: (m["DataDocMov"], m["NumDoc"], m["RigaMov"]))
    row = max(int(m["RigaMov"]) for m in files["movmag"])
    older = [m for m in shipped if m["DataDocMov"] < d8(EXCISE_RETURNED_BEFORE)]
    for i, m in enumerate(older):
        if i % 5 == 4:
            continue
        row += 1
        back = dt.datetime.strptime(m["DataDocMov"], "%Y%m%d").date() + dt.timedelta(days=20)
        r = {k: v for k, v in m.items() if not k.startswith("_") and k != "type"}
        r.update(CodCausale=EXCISE_RETURN, DataReg=d8(min(back, BASE)), RigaMov="%05d" % row,
                 StornoMov="0", FlagRegistri="", DescrMov="Rientro DAA " + m["NumDoc"])
        files["movmag"].append(make("RecMovmag", r))
    for t in files["tabazi"]:
        if t["type"] == "RecParAzienda" and t.get("CodTabella") == "PAZ":
            t["InizioEsercizio"] = row
    excise_parameters(files, shipped, categories, nation, dest)
