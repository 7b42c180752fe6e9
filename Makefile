# One entry point: every target installs what is missing, configures and builds first.
BUILD   ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS    ?= $(shell nproc)
PREFIX  ?= /usr/local
CMAKE_FLAGS ?=
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS      := strtoint_fuzz floattostr_fuzz
# The browser tests and benchmarks: Debian's Chromium, Firefox ESR, and WebKitGTK's WebDriver with
# the MiniBrowser of libwebkit2gtk-4.1-0 on an X server (xvfb) in a language the test compiles
# from the locales' sources (locales); node with npm to install the pinned playwright-core and ws
# (tests/web/package-lock.json). A node from elsewhere that brings its own npm conflicts with
# Debian's npm package, so those two are asked for only when npm is missing.
WEB_TEST_DEPS := chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 xvfb locales \
                 $(if $(shell command -v npm),,nodejs npm)
WEB_NODE_MODULES := tests/web/node_modules/.package-lock.json
# The validators the install test runs, the theme index its icon lookup needs, what renders the
# manual pages and what the package test packs with (cpack's dependency lookup), and the X server,
# window managers and tools of the tests that need a real desktop (xclip reads the clipboard back),
# and the Wayland compositor and Qt's Wayland platform of the test on Wayland.
TEST_DEPS    := appstream desktop-file-utils hicolor-icon-theme scdoc dpkg-dev file \
                xvfb openbox fluxbox x11-utils xdotool xclip weston qt6-wayland $(WEB_TEST_DEPS)
PACKAGE_BUILD ?= build-package
PACKAGE_DEPS := scdoc dpkg-dev file lintian

.PHONY: all deps build run test test-clang sanitize bench install fuzz package web clean \
        web-test-deps

all: build

deps:
	@scripts/ensure-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/talvo1

# The web page, from the same sources: one self-contained file, $(WEB_BUILD)/talvo1.html. Debian's
# emscripten finds its JavaScript parser (acorn) only through NODE_PATH.
WEB_BUILD ?= build-web
WEB_DEPS  := emscripten node-acorn
WEB_ENV   := NODE_PATH=/usr/share/nodejs
# Of the desktop build's CMAKE_FLAGS only warnings as errors apply: a compiler or a sanitizer is
# the desktop's.
WEB_CMAKE_FLAGS ?= $(filter -DGALTON_WERROR=%,$(CMAKE_FLAGS))
web:
	@scripts/ensure-deps $(WEB_DEPS)
	@[ -f $(WEB_BUILD)/CMakeCache.txt ] || \
	  $(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release $(WEB_CMAKE_FLAGS)
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "web: $(WEB_BUILD)/talvo1.html"

# The test tools come first, so that configuring finds scdoc and renders the manual pages. The
# page the browser tests open is built too.
test:
	@scripts/ensure-deps $(TEST_DEPS)
	@$(MAKE) --no-print-directory build web-test-deps
	@$(MAKE) --no-print-directory web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The suite built by clang, in Release (CI's second compiler).
CLANG_BUILD ?= build-clang
test-clang:
	@scripts/ensure-deps clang
	@$(MAKE) --no-print-directory test BUILD=$(CLANG_BUILD) BUILD_TYPE=Release \
	  CMAKE_FLAGS="$(CMAKE_FLAGS) -DCMAKE_CXX_COMPILER=clang++"

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps web-test-deps
	@scripts/ensure-deps $(TEST_DEPS)
	@$(MAKE) --no-print-directory web
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGALTON_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Each benchmark prints its figures and, as "NAME: ratio R (target T)", its ratios to a floor
# measured in the same process. The window benchmarks run on Qt's headless platform, then on the
# X server of DISPLAY when one is set. The long run comes next: LONG_RUN_DROPS drops; then the
# web page's, in Chromium (bench/web).
LONG_RUN_DROPS ?= 1000000
WINDOW_BENCHES := run_bench startup_bench long_run_bench
GBENCH_ARGS    := --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

bench: build web-test-deps
	@scripts/ensure-deps $(WEB_TEST_DEPS)
	@$(MAKE) --no-print-directory web
	@echo "cores: $$(nproc)"
	@for b in $$(ls $(BUILD)/bin/*_bench | grep -v long_run_bench) $(BUILD)/bin/long_run_bench; do \
	  name=$${b##*/}; args=; \
	  case $$name in \
	    model_bench|drawing_bench) args="$(GBENCH_ARGS)";; \
	    long_run_bench) args=--drops=$(LONG_RUN_DROPS);; \
	  esac; \
	  case " $(WINDOW_BENCHES) " in \
	    *" $$name "*) \
	      echo "== $$name, offscreen"; QT_QPA_PLATFORM=offscreen $$b $$args || exit 1; \
	      if [ -n "$$DISPLAY" ]; then \
	        echo "== $$name, X server $$DISPLAY"; QT_QPA_PLATFORM=xcb $$b $$args || exit 1; \
	      fi;; \
	    *) echo "== $$name"; $$b $$args || exit 1;; \
	  esac; \
	done
	@echo "== web_bench, Chromium headless"; node bench/web/web_bench.mjs $(WEB_BUILD)/talvo1.html

# playwright-core and ws as pinned, into tests/web/node_modules (git-ignored); never a browser of
# its own.
web-test-deps: $(WEB_NODE_MODULES)
$(WEB_NODE_MODULES): tests/web/package.json tests/web/package-lock.json
	@scripts/ensure-deps $(WEB_TEST_DEPS)
	cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts

install: build web
	cmake --install $(BUILD) --prefix $(PREFIX)

# libFuzzer on the number texts, each fuzzer for FUZZ_SECONDS, from the seeds in fuzz/corpus/.
# What they find goes to $(FUZZ_BUILD), never into the committed seeds.
fuzz: deps
	@scripts/ensure-deps clang libclang-rt-14-dev
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DGALTON_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZERS)
	@for f in $(FUZZERS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$f $(FUZZ_BUILD)/artifacts/$$f && \
	  echo "== $$f for $(FUZZ_SECONDS) s" && \
	  $(FUZZ_BUILD)/bin/$$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$f/ \
	    $(FUZZ_BUILD)/corpus/$$f fuzz/corpus/$${f%_fuzz} || exit 1; \
	done; \
	echo "fuzz: $(words $(FUZZERS)) passed, 0 failed"

# The Debian package, from a Release build of the program alone, then checked by lintian. The
# compiler and linker flags are Debian's (dpkg-buildflags, all hardening: bindnow, fortify, PIE,
# stack protector), optimisation included; paths of the build are made relative and every date is
# the changelog's (SOURCE_DATE_EPOCH), so that two builds of one commit give the same package.
# The web page it installs is built first, by make web into $(PACKAGE_BUILD)/web.
DEB_BUILDFLAGS := DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps
	@scripts/ensure-deps $(PACKAGE_DEPS)
	@$(MAKE) --no-print-directory web WEB_BUILD=$(PACKAGE_BUILD)/web
	SOURCE_DATE_EPOCH=$$(dpkg-parsechangelog -l cmake/debian/changelog -STimestamp) && \
	export SOURCE_DATE_EPOCH && \
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DGALTON_MANPAGES=ON -DGALTON_WEB_PAGE=$(abspath $(PACKAGE_BUILD))/web/talvo1.html \
	  -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_BUILDFLAGS) CPPFLAGS) $$($(DEB_BUILDFLAGS) CXXFLAGS) \
	    -ffile-prefix-map=$(abspath $(PACKAGE_BUILD))=build" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_BUILDFLAGS) LDFLAGS)" $(CMAKE_FLAGS) && \
	cmake --build $(PACKAGE_BUILD) -j $(JOBS) && \
	rm -f $(PACKAGE_BUILD)/*.deb && \
	cd $(PACKAGE_BUILD) && cpack -G DEB
	lintian --fail-on error,warning --display-info $(PACKAGE_BUILD)/*.deb
	@echo "package: $$(ls $(PACKAGE_BUILD)/*.deb)"

clean:
	rm -rf $(BUILD) $(CLANG_BUILD) build-sanitize $(FUZZ_BUILD) $(PACKAGE_BUILD) $(WEB_BUILD)
