#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Checks JSON Lines against docs/records.schema.json with a JSON Schema validator: every line of
# every FILE (a directory: its *.jsonl files) must be one JSON object that the schema admits, and
# each file must end with a line feed. --kinds K1,K2,... also asks that each of those kinds occurs
# somewhere. Each member name must have one JSON type in every record of every kind (null, for
# what a side does not have, aside). --remove removes the files once they are checked.
#
#   check-records.py SCHEMA [--kinds K1,K2,...] [--remove] FILE...
# Exit status: 0 all admitted, 1 a record or file is not, 77 no validator (python3-jsonschema).
import json
import os
import sys


def main(arguments):
    try:
        import jsonschema
    except ImportError:
        print("python3-jsonschema is not installed: the records are not checked "
              "(tools/setup.sh installs it)")
        return 77
    schema_path, *rest = arguments
    wanted = set()
    if rest and rest[0] == "--kinds":
        wanted = set(rest[1].split(","))
        rest = rest[2:]
    remove = bool(rest) and rest[0] == "--remove"
    rest = rest[1:] if remove else rest
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    paths = []
    for path in rest:
        if os.path.isdir(path):
            paths += sorted(os.path.join(path, name) for name in os.listdir(path)
                            if name.endswith(".jsonl"))
        else:
            paths.append(path)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    # The schema of each kind, to tell what is wrong with a record of that kind.
    by_kind = {}
    for name, part in schema.get("$defs", {}).items():
        kind = part.get("properties", {}).get("kind", {}).get("const")
        if kind is not None:
            by_kind[kind] = validator_class({**part, "$defs": schema["$defs"]})
    failures = 0
    records = 0
    seen = set()
    types = {}  # of each member name: {type: the first place it had it}
    names = {bool: "boolean", int: "number", float: "number", str: "string", dict: "object",
             list: "array"}
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        if data and not data.endswith(b"\n"):
            print(f"{path}: the last record has no line feed")
            failures += 1
        for number, line in enumerate(data.splitlines(), 1):
            where = f"{path}:{number}"
            try:
                record = json.loads(line.decode("utf-8"))
            except (UnicodeDecodeError, json.JSONDecodeError) as error:
                print(f"{where}: not a JSON text in UTF-8: {error}")
                failures += 1
                continue
            records += 1
            if isinstance(record, dict):
                seen.add(record.get("kind"))
                for name, value in record.items():
                    if value is not None:
                        types.setdefault(name, {}).setdefault(names[type(value)], where)
            if not validator.is_valid(record):
                failures += 1
                # The kind's own schema tells best what is wrong.
                own = by_kind.get(record.get("kind")) if isinstance(record, dict) else None
                errors = list((own or validator).iter_errors(record))
                message = jsonschema.exceptions.best_match(errors).message if errors else "?"
                print(f"{where}: {message}\n  {line.decode('utf-8', 'replace')[:300]}")
    for name, places in sorted(types.items()):
        if len(places) > 1:
            print(f"member {name!r} has more than one type: " +
                  ", ".join(f"{t} ({place})" for t, place in sorted(places.items())))
            failures += 1
    for kind in sorted(wanted - seen):
        print(f"no record of kind {kind!r} was checked")
        failures += 1
    print(f"{records} records in {len(paths)} files checked, {failures} failures")
    if remove:
        for path in paths:
            os.remove(path)
    return 1 if failures or records == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
