"""Accounting: agents' commissions and the journal entries that move them, the payment terms and
accounts, the number of value decimals, and the decimals the article listing shows."""

import datetime as dt

from base import d8, days, r2
from cellar import CELLAR_PARAMETER_FILE
from records import make


# ---------------------------------------------------------------------------
# Commissions (VELMCOMM): agents' commission documents ("T") of some customers,
# each with its instalments ("G"), and three saved journal entries that move
# those customers: 26/11/2026 n. 101 collects from two customers (causal "IN",
# instalments not yet accrued), 27/11/2026 n. 102 reverses one (causal "ST",
# accrued instalments), 30/11/2026 n. 103 is a transfer that concerns no
# commission (causal "GC"). One customer's documents belong to two agents.
# ---------------------------------------------------------------------------
COMMISSION_CAUSALS = [("IN", "P"), ("ST", "S"), ("GC", "")]


def commission_records(files):
    agents = {r["CodClienteAna"]: r["AgenteCli"] for r in files["clifor"]
              if r["TipoClFo"] == "C" and r.get("AgenteCli", "").strip()}
    customers = sorted(agents)[:4]
    files["caucon"].extend(make("RecCausaleCont", dict(TipoRecCaus="C", CodCausaleCont=c, FlagProvv=f))
                           for c, f in COMMISSION_CAUSALS)
    provv = files.setdefault("provvigioni", [])
    number = 500
    for i, cust in enumerate(customers):
        for j in range(2 if i == 1 else 1):
            number += 1
            agent = "000903" if (i, j) == (1, 1) else agents[cust]
            date = days(dt.date(2026, 9, 15), 11 * i + 7 * j)
            amount = 1800.0 + 350.0 * i + 120.0 * j
            head = dict(AgenteProvv=agent, DataDocProvv=d8(date), SerieDocProvv="A",
                        NumDocProvv=f"{number:06d}")
            provv.append(make("RecProvvT", dict(head, TipoRecProvv="T", ClienteProvv=cust)))
            for k in range(1, 4):
                accrued = "1" if i == 2 and k == 1 else "0"
                provv.append(make("RecProvvG", dict(
                    head, TipoRecProvv="G", RigaProvv=f"{k:02d}", DataMaturazione=d8(days(date, 30 * k)),
                    ImponibileProvv=r2(amount / 3), Provvigione=r2(amount / 3 * 0.05),
                    TipoPagProvv="1 " if i % 2 == 0 else "0 ", FlagSTProvv="0", FlagMaturazione=accrued)))
    rows = files["primanota"] = []

    def row(date, number, n, sign, kind, account, causal):
        rows.append(make("RecRigaPrimaNota", dict(DataRegPN=date, NumRegPN=f"{number:05d}", RigaPN=f"{n:03d}",
                                                  SegnoPN=sign, TipoContoPN=kind, ContoPN=account,
                                                  CausaleContPN=causal)))
    row("20261126", 101, 1, "A", "C", customers[0], "IN")
    row("20261126", 101, 2, "A", "C", customers[1], "IN")
    row("20261126", 101, 3, "D", "G", "180001", "IN")
    row("20261127", 102, 1, "D", "C", customers[2], "ST")
    row("20261127", 102, 2, "A", "G", "180001", "ST")
    row("20261130", 103, 1, "A", "C", customers[3], "GC")
    row("20261130", 103, 2, "D", "G", "180001", "GC")


# ---------------------------------------------------------------------------
# Customer and supplier listing (VELMLPAR): the payment terms and the accounts
# its selection fields look up.
# ---------------------------------------------------------------------------
PAYMENT_TERMS = [
    ("001", "Rimessa diretta"), ("B30", "Bonifico 30 gg d.f."), ("B60", "Bonifico 60 gg d.f.f.m."),
    ("C00", "Contanti alla consegna"), ("R36", "Ri.Ba. 30/60 gg f.m."),
]
ACCOUNTS = [  # group, account, sub-account, description
    ("05", "20", "001", "Clienti Italia"), ("05", "20", "002", "Clienti Estero"),
    ("05", "20", "003", "Clienti al banco"), ("12", "10", "001", "Fornitori Italia"),
    ("12", "10", "002", "Fornitori Estero"), ("40", "10", "001", "Vendite vino in bottiglia"),
    ("40", "10", "002", "Vendite vino sfuso"),
    # the revenue accounts the articles carry, which the article editor names
    ("51", "01", "001", "Ricavi vendita vino"), ("51", "01", "002", "Ricavi vendita spumante"),
    ("51", "01", "003", "Ricavi vendita olio"), ("51", "01", "004", "Ricavi vendita altri"),
    ("51", "01", "005", "Ricavi cauzioni vuoti"),
]


def build_listing_tables():
    terms = [make("RecTPagame", dict(CodPagamento=c, DescrPagamento=d)) for c, d in PAYMENT_TERMS]
    accounts = [make("RecCaucon", dict(DescrConto=d), {1: "P", 2: g, 4: a, 6: s, 9: " "})
                for g, a, s, d in ACCOUNTS]
    return {"tpagame": terms, "caucon": accounts}


def value_decimals(files):
    """Values in euro cents: the general-ledger parameters' number of value decimals."""
    files["tabazi"].append(make("RecParPCG", dict(CodTabella="PCG", CodiceTab="", DecimaliValori="2")))


LISTING_PREFERENCES = "SELEZIONI SU STAMPE VARIE CELLARIX"


def listing_preferences(dest):
    """The article listing's (VELMLART) remembered selections in the company's parameter file: money
    in euro cents, quantities whole."""
    lines = [f"[{LISTING_PREFERENCES}]", "N_Dec_Val_Monet=2", "N_Dec_Val_Quant=0"]
    with open(dest / CELLAR_PARAMETER_FILE, "ab") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
