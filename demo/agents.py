"""The agents' side: the customers' orders they took, and their yearly assignments of every wine
and oil, which live in the agents' database rather than in a host file."""

import datetime as dt
import json
import math
import random
from collections import defaultdict

from base import BASE, DATA, SEED, d8, days, expect
from records import make


# ---------------------------------------------------------------------------
# Orders: the customers' commitments that the agents' commitments print lists
# ---------------------------------------------------------------------------
def build_orders(w):
    """Orders of the last weeks from the agents' customers, in the cellar deposit: most still open
    or partly delivered, some delivered in full; one has a row numbered after a gap, some carry
    a description row ("-D") among the goods."""
    rnd = random.Random(SEED + 23)
    goods = sorted(c for c, a in w.art.items()
                   if a.get("CodCategoria", "").startswith(("CAT", "CAO"))
                   and a.get("CodContrVendita") != "SFUSO" and a.get("GruppoMerc") != "TV")
    customers = [p for p in w.customers if p.get("agent")]
    recs = []
    for n in range(1, 25):
        p = rnd.choice(customers)
        number = f"{n:06d}"
        delivered_all = n % 7 == 0
        head = dict(TipoRecOrd="T", TipoOrd="I", DepOrd="000", SerieOrd="A", NumOrd=number,
                    CodCliOrd=p["code"], DepOrdRif="000", DataOrd=int(d8(days(BASE, -rnd.randint(2, 75)))),
                    CodAgenteOrd=p["agent"], StatoOrd="E" if delivered_all else "")
        recs.append(make("RecOrdineT", head))
        rows = rnd.sample(goods, rnd.randint(1, 4))
        numbers = list(range(1, len(rows) + 1))
        if n == 5:
            numbers[-1] += 1  # a row deleted from the order left a gap
        for r, code in zip(numbers, rows):
            qty = rnd.choice([6, 12, 18, 24, 36, 60, 120])
            if delivered_all:
                done = qty
            else:
                done = rnd.choice([0, 0, 0, qty // 2, qty // 3])
            recs.append(make("RecOrdineR", dict(
                TipoRecOrd="R", TipoOrd="I", DepOrd="000", SerieOrd="A", NumOrd=number, RigaOrd=f"{r:03d}",
                CodCliOrd=p["code"], CodArt=code, QtaOrdinata=float(qty),
                QtaEvasa=[float(done), 0.0, 0.0, 0.0, 0.0, 0.0])))
        if n % 4 == 0:
            recs.append(make("RecOrdineR", dict(
                TipoRecOrd="R", TipoOrd="I", DepOrd="000", SerieOrd="A", NumOrd=number,
                RigaOrd=f"{numbers[-1] + 1:03d}", CodCliOrd=p["code"], CodArt="-D")))
    return recs


# ---------------------------------------------------------------------------
# Agents' assignments (VELMSTAT): for every year of sales, each agent gets a
# quantity of each wine or oil he sold that year, a little above what he sold;
# some are varied later. Sold and committed follow from the movements and the
# open orders, as the agent-product statistic computes them. They live in the
# agents' database, not in a host file: data/age/, stored by
# velmstat-assegnazioni.
# ---------------------------------------------------------------------------
ASSIGNMENTS = "age/assegnazioni.jsonl"


def build_assignments(files):
    rnd = random.Random(SEED + 8203)
    articles = {a["CodArt"]: a for a in files["angart"]}

    def goods(code):
        a = articles.get(code, {})     # a document's description row ("-D") is no article
        return a.get("CodCategoria", "").startswith(("CAT", "CAO")) and a.get("GruppoMerc") != "TV"

    sold = defaultdict(float)
    for m in files["movmag"]:
        if m.get("AgenteMov") and m["CodCausale"] in ("050", "052") and goods(m["CodArt"]):
            k = -1.0 if m["StornoMov"] == "1" or m["CodCausale"] == "052" else 1.0
            sold[(m["DataReg"][:4], m["AgenteMov"], m["CodArt"])] += k * m.get("QtaMov", 0.0)
    agent_of = {(o["DepOrd"], o["NumOrd"]): o["CodAgenteOrd"] for o in files["ordini"] if o["type"] == "RecOrdineT"}
    year_of = {(o["DepOrd"], o["NumOrd"]): str(o["DataOrd"])[:4] for o in files["ordini"] if o["type"] == "RecOrdineT"}
    committed = defaultdict(float)
    for o in files["ordini"]:
        if o["type"] == "RecOrdineR" and o["CodArt"] != "-D":
            key = (o["DepOrd"], o["NumOrd"])
            committed[(year_of[key], agent_of[key], o["CodArt"])] += o.get("QtaOrdinata", 0.0) - sum(o.get("QtaEvasa", []))
    rows = []
    for key in sorted(k for k in set(sold) | set(committed) if sold[k] > 0 or committed[k] > 0):
        year, agent, code = key
        need = sold[key] + committed[key]
        assigned = 6.0 * math.ceil(need * rnd.uniform(1.05, 1.3) / 6)
        varied = 6.0 * rnd.choice([0, 0, 0, 0, 1, 2, -1])
        if assigned + varied < need:
            varied = 0.0  # a cut never below what is already sold or committed
        updated = BASE if year == str(BASE.year) else dt.date(int(year), 12, 31)
        rows.append(dict(Anno=year, CodAgente=agent, CodArticolo=code, Assegnato=assigned, Variazioni=varied,
                         Impegnato=committed[key], Venduto=sold[key],
                         Disponibile=assigned + varied - committed[key] - sold[key],
                         DataAggiornamento=d8(updated)))
    return rows


def write_assignments(rows, dest):
    path = dest / ASSIGNMENTS
    path.parent.mkdir(parents=True, exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as fo:
        for r in rows:
            fo.write(json.dumps(r, ensure_ascii=False) + "\n")


def check_assignments(files):
    """The rows of data/age against the host records: agents and articles that exist, a year of
    sales, one row a key, the available quantity that follows from the others."""
    path = DATA / ASSIGNMENTS
    expect(path.exists(), f"{ASSIGNMENTS} is missing")
    agents = {r["CodAgenteTab"] for r in files["tabazi"] if r["type"] == "RecAgente"}
    articles = {a["CodArt"] for a in files["angart"]}
    years = {m["DataReg"][:4] for m in files["movmag"]}
    seen = set()
    for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        r = json.loads(line)
        where = f"{ASSIGNMENTS}:{n}"
        key = (r["Anno"], r["CodAgente"], r["CodArticolo"])
        expect(key not in seen, f"{where}: duplicate {key}")
        seen.add(key)
        expect(r["Anno"] in years, f"{where}: no sales in {r['Anno']}")
        expect(r["CodAgente"] in agents, f"{where}: no agent {r['CodAgente']}")
        expect(r["CodArticolo"] in articles, f"{where}: no article {r['CodArticolo']}")
        expect(abs(r["Assegnato"] + r["Variazioni"] - r["Impegnato"] - r["Venduto"] - r["Disponibile"]) < 1e-6,
               f"{where}: Disponibile")
    expect(len(years) <= 8, "more years of sales than the agents' database programs")
    return len(seen)
