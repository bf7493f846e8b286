# The project's commands. `make run` and `make test` install what is missing,
# build, and then run.
BUILD ?= build
WINBUILD ?= $(BUILD)-windows
JOBS ?= $(shell nproc)

.PHONY: all deps build run test windows-test windows bench fuzz package clean

all: build

deps:
	@scripts/install-deps

# The benchmarks are built by `make bench` alone, in a Release build of their own.
build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

run: build
	@scripts/run-demo $(BUILD)

# The ordinary build's tests, then the core and vestrel-cli again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then cross-built for
# Windows and run under Wine (no Qt needed).
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@JOBS=$(JOBS) scripts/test-sanitized $(BUILD)-sanitize
	@JOBS=$(JOBS) scripts/windows-test $(WINBUILD) $(BUILD)

# A .deb of the installed files, in $(BUILD)/: apt install ./$(BUILD)/vestrel_*.deb
# lintian checks it: an error fails the step.
package: build
	@cd $(BUILD) && { cpack -G DEB >cpack.log; status=$$?; cat cpack.log; exit $$status; }
	@cd $(BUILD) && lintian --fail-on error $$(sed -n 's/.*package: \(.*\.deb\) generated.*/\1/p' cpack.log)

# The Windows part of `make test` alone: the core and vestrel-cli
# cross-built for Windows, their tests run under Wine and vestrel-cli.exe
# compared with the Linux build's.
windows-test: build
	@JOBS=$(JOBS) scripts/windows-test $(WINBUILD) $(BUILD)

# vestrel.exe and vestrel-cli.exe with the README, the manual's pages about
# them, LICENSE and THIRD-PARTY-NOTICES in vestrel-windows-x86_64.zip,
# checked as Windows loads them. Needs the static Qt for Windows (scripts/build-windows-qt, built
# once); the Linux build draws the icon.
windows: deps
	@JOBS=$(JOBS) scripts/build-windows $(WINBUILD)-app $(BUILD)

bench: deps
	@cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DVESTREL_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS) --target vestrel_bench vestrel-cli vestrel_picture_bench vestrel_render_bench vestrel_window_bench demo-game -- --no-print-directory
	@scripts/run-bench $(BUILD)-bench

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B fuzz-build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVESTREL_BUILD_FUZZERS=ON -DVESTREL_BUILD_TESTS=OFF -DVESTREL_BUILD_GUI=OFF \
		-DVESTREL_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined" >/dev/null
	@cmake --build fuzz-build -j $(JOBS)
	@scripts/run-fuzz fuzz-build

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-sanitize $(WINBUILD) $(WINBUILD)-app fuzz-build vestrel-windows-x86_64.zip
