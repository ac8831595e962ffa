# Set-up on a fresh machine:
#   make demo   builds the tool and runs it on the bundled example
#   make test   builds and runs every test (needs GoogleTest)
BUILD ?= build
JOBS ?= 2
CMAKE ?= cmake
PREFIX ?= /usr/local

.PHONY: all build demo test test-browser screenshot test-sanitize test-tsan bench bench-accuracy bench-significance fuzz fuzz-run clean install package

all: build

build:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build $(BUILD) -j $(JOBS)

# The example of examples/ with a fixed seed; results go to build/demo/.
demo: build
	rm -rf $(BUILD)/demo
	$(BUILD)/Tessalune -i examples/demo.fa -S 1 --outdir $(BUILD)/demo
	@echo
	@echo "Results: $(BUILD)/demo/Output.txt (modules, motif matrices and sites)"
	@echo "         $(BUILD)/demo/Output.txt_modpr.txt (module probability of every position)"
	@echo "         $(BUILD)/demo/motifs.meme (motifs, MEME format)"
	@echo "         $(BUILD)/demo/sites.bed, sites.gff3, modules.bed, modpr.bedgraph (tracks)"
	@echo "         $(BUILD)/demo/sites.tsv (the sites as a table)"
	@echo "         $(BUILD)/demo/summary.json (the run for pipelines)"
	@echo "         $(BUILD)/demo/report.html (the report: open it in a browser)"

test:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTESSALUNE_TESTS=ON
	$(CMAKE) --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The HTML report checked in headless Chromium (Debian package chromium):
# the demo's report, HTML specials in headers, 3,000 short sequences.
test-browser: build
	python3 tests/export/report_in_browser.py $(BUILD)/Tessalune examples $(BUILD)/browser

# docs/report.png, the README's picture of the demo's report, made by the same checks.
screenshot: build
	python3 tests/export/report_in_browser.py $(BUILD)/Tessalune examples $(BUILD)/browser \
		--screenshot docs/report.png

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	$(CMAKE) -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALUNE_TESTS=ON -DTESSALUNE_SANITIZE=ON
	$(CMAKE) --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# The binary (also as tessalune), its manual page and the workflow under PREFIX.
install: build
	$(CMAKE) --install $(BUILD) --prefix $(PREFIX)

# A Debian package in $(BUILD)/ (needs dpkg-dev for its dependencies).
package: build
	cd $(BUILD) && cpack -G DEB

# The tests that run threads, built with ThreadSanitizer; a report fails them.
test-tsan:
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALUNE_TESTS=ON -DTESSALUNE_TSAN=ON
	$(CMAKE) --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --output-on-failure -j $(JOBS) -R 'Sweep|Refused|ThreadCounts.*/(lengths_d_B|s_B)( |$$)'

# The readers' fuzz targets (libFuzzer, clang 14, ASan and UBSan) in build-fuzz/;
# fuzz-run runs each for FUZZ_SECONDS (default 50) on its seed corpus.
FUZZ_CXX ?= clang++-14
fuzz:
	$(CMAKE) -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DTESSALUNE_FUZZ=ON
	$(CMAKE) --build build-fuzz -j $(JOBS)

fuzz-run: fuzz
	tests/fuzz/run.sh build-fuzz

clean:
	rm -rf $(BUILD) build-sanitize build-tsan build-bench build-fuzz

# Speed figures (not part of the tests).
bench:
	$(CMAKE) -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTESSALUNE_BENCH=ON
	$(CMAKE) --build build-bench -j $(JOBS) --target bench_sampler
	./build-bench/bench_sampler loop
	./build-bench/bench_sampler tables
	./build-bench/bench_sampler full
	./build-bench/bench_sampler threads
	./build-bench/bench_sampler long

# Accuracy against planted truth (default run vs --accurate; minutes, not part
# of the tests). SETS picks data sets: crp0 devgap ownplant gcplant devscale.
bench-accuracy: build
	bench/accuracy/run.sh $(BUILD)/Tessalune $(SETS)

# Significance on real sets with a known motif and on their shuffles (minutes,
# not part of the tests). SETS picks sets: gcn4 ino klf1_short crp0 and each
# with _shuffled (made by build-bench/shuffle_fasta from the set, seed 2718).
bench-significance: build
	bench/significance/run.sh $(BUILD)/Tessalune $(SETS)
