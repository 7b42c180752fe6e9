# One entry point: every target installs what is missing, configures and builds first.
BUILD   ?= build
JOBS    ?= $(shell nproc)
PREFIX  ?= /usr/local
CMAKE_FLAGS ?=
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS      := strtoint_fuzz floattostr_fuzz
# The validators the install test runs, and the theme index its icon lookup needs.
TEST_DEPS    := appstream desktop-file-utils hicolor-icon-theme

.PHONY: all deps build run test sanitize bench install fuzz clean

all: build

deps:
	@scripts/ensure-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/talvo1

test: build
	@scripts/ensure-deps $(TEST_DEPS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@scripts/ensure-deps $(TEST_DEPS)
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGALTON_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; $$b || exit 1; done

install: build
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

clean:
	rm -rf $(BUILD) build-sanitize $(FUZZ_BUILD)
