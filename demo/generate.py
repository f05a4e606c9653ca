#!/usr/bin/env python3
"""Demo company "Cantina Colle Ventoso S.r.l.": writes demo/data/*.jsonl.

Every line is one host record for `vastro-data load`: {"type": ..., field: value, ...}.
The output depends on nothing but this script and the modules beside it, one a family of
records: a fixed random seed, and dates counted back from a base date, so a rerun rewrites
the same bytes.

    python3 demo/generate.py            # write demo/data, then check it
    python3 demo/generate.py --check    # check the files in demo/data only
    python3 demo/generate.py --verify   # check them, and that they are this script's output

The check stops with a message on the first fault: a text wider than its field,
a duplicate key, a code that points nowhere, article progressives (CONART) that
do not follow from the movements, a stock that goes below zero.
"""

import argparse
import sys
import tempfile
from collections import defaultdict
from pathlib import Path

from accounting import build_listing_tables, commission_records, listing_preferences, value_decimals
from agents import build_assignments, build_orders, check_assignments, write_assignments
from articles import (add_register_categories, article_records, build_articles, build_codes,
                      price_and_code_records)
from base import DATA, Fault, World
from cellar import cellar_operations
from check import check, load_files
from company import company_records
from documents import (counters, deferred_invoices, delivery_note_records, document_entry_addon, document_rows,
                       export_documents, shipping_tables, transport_data, write_print_modules)
from empties import empties_balances, empties_history, empties_management, empties_statement_positions
from movements import Sim, movement_records
from parties import build_parties, party_records
from records import write
from registers import excise_register_records, tax_stamp_register_records, trade_register_records
from toolkit import managed_price_lists, tool_kit_history, tool_kit_movements


def generate(dest):
    w = World()
    build_articles(w)
    add_register_categories(w)
    build_parties(w)
    build_codes(w)
    sim = Sim(w)
    sim.plan()
    sim.run()
    tool_kit_movements(sim)
    files = defaultdict(list)
    company_records(files)
    article_records(w, files, movement_records(w, files))
    party_records(w, files)
    price_and_code_records(w, files)
    tool_kit_history(files)
    files["ordini"] = build_orders(w)
    files.update(build_listing_tables())
    cellar_operations(w, files, dest)
    trade_register_records(files)
    tax_stamp_register_records(files)
    excise_register_records(files, dest)
    delivery_note_records(files)
    export_documents(files)
    deferred_invoices(files)
    commission_records(files)
    files["stomag"] = empties_history(files)
    document_entry_addon(files, dest)
    document_rows(files)
    transport_data(files)
    shipping_tables(files)
    value_decimals(files)
    counters(files)
    empties_balances(files)
    managed_price_lists(dest)
    listing_preferences(dest)
    write(files, dest)
    empties_management(dest)
    empties_statement_positions(files, dest)
    write_print_modules(dest)
    write_assignments(build_assignments(files), dest)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check the files in demo/data")
    ap.add_argument("--verify", action="store_true",
                    help="also fail when a new run would not write the same files")
    args = ap.parse_args()
    if args.verify:
        with tempfile.TemporaryDirectory() as tmp:
            generate(Path(tmp))
            fresh = {p.relative_to(tmp).as_posix(): p.read_bytes() for p in Path(tmp).rglob("*.jsonl")}
        kept = {p.relative_to(DATA).as_posix(): p.read_bytes() for p in DATA.rglob("*.jsonl")}
        stale = sorted(n for n in fresh.keys() | kept.keys() if fresh.get(n) != kept.get(n))
        if stale:
            sys.exit("demo data: out of date, run demo/generate.py: " + ", ".join(stale))
    elif not args.check:
        generate(DATA)
    try:
        files = load_files()
        counts = check(files)
        counts["age/assegnazioni"] = check_assignments(files)
    except Fault as e:
        sys.exit(f"demo data: {e}")
    print("demo data: " + ", ".join(f"{n} {c}" for n, c in sorted(counts.items())))


if __name__ == "__main__":
    main()
