#!/usr/bin/env python3
"""The administrative template (ADMX and its en-US ADML) against the host.

Both files must be well-formed XML, every string and presentation the ADMX
names must be in the ADML, and the AllowedFileHosts list must write what the
host reads: a machine policy, the key and the value names of
src/services/file_server_policy_source.h, plain REG_SZ values.

usage: policy_template_test.py ADMX ADML POLICY_SOURCE_HEADER
"""
import re
import sys
import xml.etree.ElementTree as ET

NS = {"p": "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"}
failures = []


def check(what, ok):
    print(("ok      " if ok else "FAILED  ") + what)
    if not ok:
        failures.append(what)


def cpp_string_constant(header, name):
    """The value of `inline constexpr std::string_view NAME = "...";`."""
    match = re.search(r"\b" + name + r'\s*=\s*"((?:[^"\\]|\\.)*)"', header)
    if not match:
        sys.exit(f"{name} not found in the header")
    return re.sub(r"\\(.)", r"\1", match.group(1))


def parse(path):
    try:
        return ET.parse(path).getroot()
    except ET.ParseError as err:
        check(f"{path} is well-formed XML ({err})", False)
        return None


def main(admx_path, adml_path, header_path):
    with open(header_path, encoding="utf-8") as f:
        header = f.read()
    key = cpp_string_constant(header, "fileServerPolicyKey")

    admx, adml = parse(admx_path), parse(adml_path)
    if admx is None or adml is None:
        return 1
    check("the ADMX is a policyDefinitions document", admx.tag == "{%s}policyDefinitions" % NS["p"])
    check("the ADML is a policyDefinitionResources document",
          adml.tag == "{%s}policyDefinitionResources" % NS["p"])

    policies = admx.findall("p:policies/p:policy[@name='AllowedFileHosts']", NS)
    check("the ADMX defines AllowedFileHosts once", len(policies) == 1)
    if len(policies) != 1:
        return 1
    policy = policies[0]
    # The host reads HKLM only.
    check("AllowedFileHosts is a machine policy", policy.get("class") == "Machine")
    lists = policy.findall("p:elements/p:list", NS)
    check("AllowedFileHosts has one list", len(lists) == 1)
    if len(lists) != 1:
        return 1
    entries = lists[0]
    check(f"the list writes under the key the host reads ({key})", entries.get("key") == key)
    # An empty valuePrefix names the values 1, 2, ..., as the host reads
    # them; without one they would be named after their data.
    check("the list names its values 1, 2, ...", entries.get("valuePrefix") == "")
    check("the list writes REG_SZ values (not expandable)", entries.get("expandable", "false") == "false")
    check("the list numbers the values itself (no explicit names)", entries.get("explicitValue", "false") == "false")

    strings = {s.get("id") for s in adml.findall("p:resources/p:stringTable/p:string", NS)}
    presentations = {p.get("id"): p for p in adml.findall("p:resources/p:presentationTable/p:presentation", NS)}
    admx_text = ET.tostring(admx, encoding="unicode")
    for name in sorted(set(re.findall(r"\$\(string\.([^)]+)\)", admx_text))):
        check(f"the ADML has the string {name}", name in strings)
    presentation_ref = re.fullmatch(r"\$\(presentation\.([^)]+)\)", policy.get("presentation", ""))
    presentation = presentations.get(presentation_ref.group(1)) if presentation_ref else None
    check("the ADML has the policy's presentation", presentation is not None)
    if presentation is not None:
        boxes = [box.get("refId") for box in presentation.findall("p:listBox", NS)]
        check("its list box shows the list", boxes == [entries.get("id")])
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
