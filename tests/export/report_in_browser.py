#!/usr/bin/env python3
"""Opens Tessalune's HTML reports in headless Chromium and checks the rendered page.

Usage: report_in_browser.py BINARY EXAMPLES_DIR WORK_DIR [--screenshot PNG]

Three runs: the demo (every panel checked against the results file of the same
run), a header full of HTML special characters, and 3,000 short sequences (the
page stays under 3 MB and renders). Each page is rendered twice, with
--dump-dom and with --screenshot; the console must stay silent. Exit status 0
when every check holds, 1 when one fails, 77 when no Chromium is installed.
"""
import html.parser
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--enable-logging=stderr", "--v=0"]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def render(browser, page, extra):
    """Runs Chromium on page; returns (stdout, console lines)."""
    profile = tempfile.mkdtemp(prefix="tessalune-chromium-")
    try:
        done = subprocess.run([browser] + FLAGS + ["--user-data-dir=" + profile] + extra +
                              ["file://" + os.path.abspath(page)],
                              capture_output=True, text=True, errors="replace", timeout=180)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    console = [line for line in done.stderr.splitlines() if "CONSOLE" in line]
    return done.stdout, console


class Node:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children = tag, dict(attrs), parent, []
        self.text = self.tail = ""

    def classes(self):
        return (self.attrs.get("class") or "").split()

    def all(self, tag=None, cls=None, **attrs):
        for child in self.children:
            if ((tag is None or child.tag == tag) and (cls is None or cls in child.classes()) and
                    all(child.attrs.get(k.replace("_", "-")) == v for k, v in attrs.items())):
                yield child
            yield from child.all(tag, cls, **attrs)

    def all_text(self):
        return self.text + "".join(c.all_text() + c.tail for c in self.children)


class Tree(html.parser.HTMLParser):
    VOID = {"meta", "link", "br", "img", "input", "hr", "area", "base", "col", "embed", "source"}

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.root = self.at = Node("#root", {}, None)
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        node = Node(tag, attrs, self.at)
        self.at.children.append(node)
        if tag not in self.VOID:
            self.at = node

    def handle_startendtag(self, tag, attrs):
        self.at.children.append(Node(tag, attrs, self.at))

    def handle_endtag(self, tag):
        node = self.at
        while node is not None and node.tag != tag:
            node = node.parent
        if node is not None and node.parent is not None:
            self.at = node.parent

    def handle_data(self, data):
        if self.at.children:
            self.at.children[-1].tail += data
        else:
            self.at.text += data


def png_pixels(path, max_rows=1200):
    """RGB(A) rows of an 8-bit PNG (colour types 2 and 6), as (width, channels, rows)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    assert depth == 8 and colour in (2, 6), "unexpected PNG format"
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(min(height, max_rows)):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, channels, rows


def check_screenshot(path, name, base_colours):
    check(os.path.exists(path) and os.path.getsize(path) > 0, name + ": no screenshot")
    if not os.path.exists(path):
        return
    width, channels, rows = png_pixels(path)
    counts = {}
    for row in rows:
        for x in range(0, width * channels, channels):
            pixel = row[x:x + 3]
            counts[pixel] = counts.get(pixel, 0) + 1
    total = sum(counts.values())
    background = max(counts.values())
    check(total - background > total // 50, name + ": screenshot is (nearly) blank")
    check(len(counts) > 50, name + ": screenshot has only %d colours" % len(counts))
    for colour in base_colours:  # the logo letters
        rgb = bytes(int(colour[i:i + 2], 16) for i in (1, 3, 5))
        near = sum(n for p, n in counts.items() if max(abs(p[i] - rgb[i]) for i in range(3)) <= 6)
        check(near >= 30, name + ": logo colour %s missing from the screenshot" % colour)


def run_tool(binary, args, cwd):
    done = subprocess.run([binary] + args, cwd=cwd, capture_output=True, text=True, timeout=900)
    check(done.returncode == 0, "tool failed on %s: %s" % (args, done.stdout[-300:]))
    return done


def results_file(path):
    """Module lines per sequence, site counts per sequence and motif widths of a results file."""
    modules, sites, widths, motif = {}, {}, {}, None
    lines = open(path, encoding="utf-8", errors="replace").read().split("\n")
    i, in_modules = 0, False
    while i < len(lines):
        line = lines[i]
        if line.startswith("# of Modules:"):
            in_modules = True
        elif line.startswith("Motif_"):
            in_modules, motif = False, int(line[6:-1])
            widths[motif] = 0
        elif line.startswith("No sites found!"):
            widths.pop(motif, None)
        elif in_modules and line.startswith(">"):
            name = line.split("\t")[0][1:]
            modules[name] = modules.get(name, 0) + 1
        elif motif is not None and line.startswith(">"):
            name = line.split("\t")[0][1:]
            sites[name] = sites.get(name, 0) + 1
            i += 1
        elif motif is not None and line[:1].isdigit() and "\t" in line:
            widths[motif] += 1
        i += 1
    return modules, sites, widths


def fasta_names(path):
    return [line[1:].rstrip("\n") for line in open(path, encoding="utf-8", errors="replace")
            if line.startswith(">")]


def rendered(browser, page, name, shot, window="1100,1700", base_colours=()):
    dom, console = render(browser, page, ["--dump-dom"])
    check(not console, name + ": console messages: " + " | ".join(console[:3]))
    check("</html>" in dom, name + ": no DOM dumped")
    _, console = render(browser, page, ["--window-size=" + window, "--screenshot=" + shot])
    check(not console, name + ": console messages while taking the screenshot")
    check_screenshot(shot, name, base_colours)
    return Tree(dom).root


def check_demo(browser, binary, examples, work, screenshot):
    folder = os.path.join(work, "demo")
    os.makedirs(folder)
    fasta = os.path.join(folder, "demo.fa")
    shutil.copy(os.path.join(examples, "demo.fa"), fasta)
    run_tool(binary, ["-i", "demo.fa", "-S", "1", "--outdir", "out"], folder)
    page = os.path.join(folder, "out", "report.html")
    shot = screenshot or os.path.join(folder, "report.png")
    root = rendered(browser, page, "demo", shot, "1100,1500",
                    ("#109648", "#255c99", "#f39c12", "#d62839"))
    for panel in ("run", "motifs", "map", "trace"):
        check(any(root.all("section", id=panel)), "demo: no %s panel" % panel)
    _, sites, widths = results_file(os.path.join(folder, "out", "Output.txt"))
    # The map draws the modules of modules.bed (local coordinates: the name's first word).
    modules = {}
    for line in open(os.path.join(folder, "out", "modules.bed"), encoding="utf-8"):
        modules[line.split("\t")[0]] = modules.get(line.split("\t")[0], 0) + 1
    # One logo (and one reverse-complement logo) per motif with sites, one column per position.
    for strand in ("forward", "reverse"):
        logos = list(root.all("svg", cls="logo", data_strand=strand))
        check(len(logos) == len(widths), "demo: %d %s logos for %d motifs with sites"
              % (len(logos), strand, len(widths)))
        for logo, (motif, width) in zip(logos, sorted(widths.items())):
            columns = len(list(logo.all("g", cls="col")))
            check(columns == width, "demo: motif %d %s logo has %d columns, not %d"
                  % (motif, strand, columns, width))
            check(any(logo.all("use")), "demo: motif %d %s logo has no letters" % (motif, strand))
    # Beside each motif's logos its verdict against the controls, with the
    # E-value of motifs.meme; above the map the verdict on the modules.
    evalues = {}
    with open(os.path.join(folder, "out", "motifs.meme")) as meme:
        for line in meme:
            if line.startswith("MOTIF Motif_"):
                motif = int(line.split()[1][6:])
            elif line.startswith("letter-probability matrix:"):
                evalues[motif] = line.split("E= ")[1].strip()
    for number in widths:
        box = next(root.all("div", id="motif-%d" % number), None)
        verdict = next(box.all("div", cls="verdict"), None) if box else None
        check(verdict is not None, "demo: motif %d has no verdict beside its logos" % number)
        if verdict is not None and "E = " in verdict.all_text():
            shown = verdict.all_text().split("E = ")[1].split(",")[0]
            check(shown == evalues.get(number), "demo: motif %d shows E = %s, motifs.meme %s"
                  % (number, shown, evalues.get(number)))
    check(len(list(root.all("p", id="module-verdict"))) == 1, "demo: no verdict on the modules")
    # One line per sequence, in input order, with its modules and sites.
    names = fasta_names(fasta)
    rows = list(root.all("div", cls="seqrow"))
    check(len(rows) == len(names), "demo: %d map lines for %d sequences" % (len(rows), len(names)))
    for row, name in zip(rows, names):
        shown = next(row.all("span", cls="name")).all_text()
        check(shown == name, "demo: map line %r where %r was expected" % (shown, name))
        got_modules = len(list(row.all("rect", cls="module")))
        got_sites = len(list(row.all("rect", cls="site")))
        in_bed = modules.get(name.split()[0], 0)
        check(got_modules == in_bed, "demo: %s has %d modules drawn, %d in modules.bed"
              % (name, got_modules, in_bed))
        check(got_sites == sites.get(name, 0), "demo: %s has %d sites drawn, %d in the results "
              "file" % (name, got_sites, sites.get(name, 0)))
    # The trace: one point per iteration, the burn-in boundary, the width moves.
    traces = list(root.all("polyline", cls="trace"))
    check(len(traces) == 1, "demo: %d trace lines" % len(traces))
    if traces:
        points = traces[0].attrs.get("points", "").split()
        check(len(points) == 2000, "demo: %d trace points for 2000 iterations" % len(points))
    check(len(list(root.all("path", cls="boundary"))) == 1, "demo: no burn-in boundary")
    moves = len(list(root.all("path", cls="widthmove")))
    check(moves == 28, "demo: %d width-move marks, not 28 (every 50th of 1400)" % moves)


def check_escaping(browser, binary, work):
    folder = os.path.join(work, "escaping")
    os.makedirs(folder)
    evil = ("x<script>document.title='owned'</script><img src=y onerror=\"alert(1)\">"
            " &amp; \"q\" 'a' </div></svg>")
    rng = random.Random(12)
    with open(os.path.join(folder, "in.fa"), "w") as fasta:
        for i in range(8):
            fasta.write(">%s %d\n" % (evil, i))
            fasta.write("".join(rng.choice("ACGT") for _ in range(300)) + "\n")
    run_tool(binary, ["-i", "in.fa", "-S", "2", "-n", "100", "-K", "2", "--outdir", "out"], folder)
    root = rendered(browser, os.path.join(folder, "out", "report.html"), "escaping",
                    os.path.join(folder, "report.png"))
    check(not any(root.all("img")), "escaping: an <img> from a header reached the page")
    check(len(list(root.all("script"))) == 1, "escaping: a <script> from a header reached the page")
    title = next(root.all("title"), None)
    check(title is not None and "owned" not in title.all_text().split("report:")[0],
          "escaping: the page title was changed")
    rows = list(root.all("div", cls="seqrow"))
    check(len(rows) == 8, "escaping: %d map lines for 8 sequences" % len(rows))
    for i, row in enumerate(rows):
        shown = next(row.all("span", cls="name")).all_text()
        check(shown == "%s %d" % (evil, i), "escaping: map line shows %r" % shown)


def check_many(browser, binary, work):
    folder = os.path.join(work, "many")
    os.makedirs(folder)
    rng = random.Random(3000)
    motif = "TGACTCAGGA"
    with open(os.path.join(folder, "in.fa"), "w") as fasta:
        for i in range(3000):
            letters = [rng.choice("ACGT") for _ in range(rng.randint(60, 120))]
            if i % 3 == 0:
                at = rng.randint(0, len(letters) - len(motif))
                letters[at:at + len(motif)] = motif
            fasta.write(">short_%04d\n%s\n" % (i, "".join(letters)))
    run_tool(binary, ["-i", "in.fa", "-S", "5", "-n", "40", "-K", "2", "-L", "50",
                      "--outdir", "out"], folder)
    page = os.path.join(folder, "out", "report.html")
    size = os.path.getsize(page)
    print("3,000 sequences: report.html is %d bytes" % size)
    check(size < 3 * 1024 * 1024, "many: the page is %d bytes" % size)
    root = rendered(browser, page, "many", os.path.join(folder, "report.png"))
    rows = len(list(root.all("div", cls="seqrow")))
    check(rows == 500, "many: %d map lines drawn, not 500" % rows)
    note = next(root.all("section", id="map")).all_text()
    check("2,500 sequences are left out" in note and "modules.bed" in note,
          "many: the map does not say how many sequences are left out")


def check_console_capture(browser, work):
    """The console check itself: a page with a script error must be caught."""
    page = os.path.join(work, "broken.html")
    with open(page, "w") as out:
        out.write("<!DOCTYPE html><html><body><script>noSuchFunction();</script></body></html>")
    _, console = render(browser, page, ["--dump-dom"])
    check(console, "the console capture missed a script error; console checks would be void")


def main():
    args = sys.argv[1:]
    screenshot = None
    if "--screenshot" in args:
        at = args.index("--screenshot")
        screenshot = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    if len(args) != 3:
        print(__doc__)
        return 2
    binary, examples, work = (os.path.abspath(a) for a in args)
    browser = chromium()
    if not browser:
        print("No Chromium found (chromium, chromium-browser or google-chrome)")
        return 77
    os.makedirs(work, exist_ok=True)
    work = tempfile.mkdtemp(prefix="report-", dir=work)
    check_console_capture(browser, work)
    check_demo(browser, binary, examples, work, screenshot)
    check_escaping(browser, binary, work)
    check_many(browser, binary, work)
    if failures:
        print("%d check(s) failed; pages kept in %s" % (len(failures), work))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("All report checks passed in %s" % browser)
    return 0


if __name__ == "__main__":
    sys.exit(main())
