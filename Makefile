# `make test` and `make demo` do all the set-up a fresh machine needs.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
CLANG_BUILD ?= build-clang
FUZZ_BUILD ?= build-fuzz
WINDOWS_BUILD ?= build-windows
# `make fuzz`: seconds a target, and how many targets run at once (each on one core).
FUZZ_SECONDS ?= 30
FUZZ_JOBS ?= 2
# `make test`: a short run of every target, so that each keeps building and running.
FUZZ_SMOKE_SECONDS ?= 3

.PHONY: setup configure build test test-plain test-asan test-clang test-fuzz fuzz fuzz-build fuzz-seeds demo clean format \
        windows test-windows

setup:
	@bash scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIROVA_WERROR=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Win32 conformance checks run under Wine once, in the plain build; the other builds compare with its output.
ORACLE = -DTIROVA_WINE_ORACLE=OFF -DTIROVA_CONFORMANCE_ORACLE=$(CURDIR)/$(BUILD)/tests/platform/win32/conformance/results/wine.txt

test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTIROVA_SANITIZE=ON $(ORACLE)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Clang must build it too; both compilers warning-free.
test-clang: setup
	cmake -S . -B $(CLANG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	      -DCMAKE_CXX_COMPILER=clang++ -DTIROVA_WERROR=ON $(ORACLE)
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS)

# libFuzzer targets (tests/fuzz): Clang with ASan+UBSan, every file instrumented; only the targets are built.
fuzz-build: setup
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	      -DCMAKE_CXX_COMPILER=clang++ -DTIROVA_FUZZ=ON -DTIROVA_WERROR=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

test-fuzz: fuzz-build
	cd $(FUZZ_BUILD) && TIROVA_FUZZ_SECONDS=$(FUZZ_SMOKE_SECONDS) ctest -L fuzz --output-on-failure -j $(JOBS)

fuzz: fuzz-build
	cd $(FUZZ_BUILD) && TIROVA_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest -L fuzz --output-on-failure -j $(FUZZ_JOBS) \
	      --timeout $$(( $(FUZZ_SECONDS) + 600 ))

# Rewrites the seeds each target makes with the module's own writes (tests/fuzz/corpus/<name>/), the demo
# document's among them.
fuzz-seeds: fuzz-build demo
	TIROVA_FUZZ_DEMO_DOCUMENT=$(CURDIR)/$(BUILD)/demo/sample.vlm cmake --build $(FUZZ_BUILD) --target fuzz_seeds

# The Windows stage last: the same sources built with mingw-w64, their hook-free tests run under Wine.
test: test-plain test-asan test-clang test-fuzz test-windows

# The Windows build (mingw-w64, posix threads): tirova.dll, the OWL subset and the host's DLLs, velmora.exe and
# the Windows test program, in $(WINDOWS_BUILD)/cmake; the libraries Debian has no mingw-w64 package for are built
# first into $(WINDOWS_BUILD)/deps.
windows: setup
	bash scripts/windows-deps.sh $(WINDOWS_BUILD)/deps cmake/mingw-w64-x86_64.cmake
	cmake -S platform/windows -B $(WINDOWS_BUILD)/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIROVA_WERROR=ON \
	      -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake -DTIROVA_WINDOWS_DEPS=$(CURDIR)/$(WINDOWS_BUILD)/deps
	cmake --build $(WINDOWS_BUILD)/cmake -j $(JOBS)

# Runs the Windows build under Wine in a fresh prefix (scripts/windows-stage.sh says what it checks); the demo is
# compared with the Linux build's.
test-windows: windows build
	bash scripts/windows-stage.sh $(WINDOWS_BUILD)/cmake $(WINDOWS_BUILD)/stage $(BUILD)

demo: build
	$(BUILD)/app/velmora demo $(BUILD)/demo

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)
