# Orvane: `make run` starts the app, `make test` runs every test suite. See README.md.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= 2
# Tests point the relay at a loopback stub; everything else uses the configured default.
TEST_RELAY_URL ?= http://127.0.0.1:43117/v1
CMAKE_ARGS ?=
# `build`, `run`, `install` and `package` build for use: optimised, no debug info, and only what running
# needs (the program, orvane-cli, the dev harness, the embedded interface), against the configured relay.
RELEASE_ARGS = -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF -UORVANE_RELAY_BASE_URL
# `test` builds everything, tests and benchmarks included, unoptimised (quicker to compile). The native unit
# tests are compiled and run once, in the sanitizer build (test-asan); this build keeps the tests of the
# built programs and those that need a desktop session.
TEST_ARGS = -DCMAKE_BUILD_TYPE= -DORVANE_TESTS=ON -DORVANE_UNIT_TESTS=OFF -DORVANE_BENCH=ON \
  -DORVANE_RELAY_BASE_URL=$(TEST_RELAY_URL)

.PHONY: setup ui build configure test test-native test-cli test-package test-asan test-ui test-e2e test-e2e-other-relay test-window test-real-tools run install package clean

setup:
	@scripts/setup

ui: setup
	@if [ -f ui/package.json ]; then cd ui && npm run --silent build; fi

configure:
	cmake -S . -B $(BUILD) -G Ninja -DORVANE_WERROR=ON $(CMAKE_ARGS)

build: ui
	@$(MAKE) --no-print-directory configure CMAKE_ARGS="$(RELEASE_ARGS) $(CMAKE_ARGS)"
	cmake --build $(BUILD) -j$(JOBS)

test: ui
	@$(MAKE) --no-print-directory configure CMAKE_ARGS="$(TEST_ARGS) $(CMAKE_ARGS)"
	cmake --build $(BUILD) -j$(JOBS)
	@$(MAKE) --no-print-directory test-native test-cli test-package test-asan test-ui test-e2e test-e2e-other-relay test-window

# In the build `make test` configures: the tests of the built programs (the unit tests are in test-asan; add
# CMAKE_ARGS=-DORVANE_UNIT_TESTS=ON to a `make test` to have them here too).
test-native:
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) -LE window

# orvane-cli end to end: a tool found only in a version manager's folder is reported and launched from there.
test-cli:
	scripts/check-version-managers $(BUILD)

# The Debian package, packed from this test build (same files and rules as `make package`, without the
# second, optimised compile): checked unpacked in a scratch root; where we run as root (CI), also
# installed with apt, used and purged.
test-package:
	rm -rf $(BUILD)/package-test
	cd $(BUILD) && cpack -B package-test >/dev/null
	scripts/check-package $(BUILD)/package-test/orvane_*.deb
	@if [ "$$(id -u)" = 0 ]; then scripts/check-package-install $(BUILD)/package-test/orvane_*.deb; \
	  else echo "test-package: not root, so the apt install and purge check is skipped"; fi

test-asan:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DORVANE_WERROR=ON -DORVANE_SANITIZE=ON -DORVANE_SHELL=OFF \
	  -DORVANE_BENCH=OFF -DORVANE_RELAY_BASE_URL=$(TEST_RELAY_URL)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS) -LE window

test-ui:
	@if [ -f ui/package.json ]; then cd ui && npm test --silent; fi

test-e2e:
	@if [ -f ui/package.json ] && grep -q '"e2e"' ui/package.json; then cd ui && npm run --silent e2e; fi

# The endpoint checks again, against the dev harness the test build links for another relay
# ($(BUILD)/other-relay): the page must take the model list, website, tutorial and key-test addresses
# from the core.
test-e2e-other-relay:
	@if [ -f ui/package.json ] && grep -q '"e2e"' ui/package.json; then \
	  cd ui && ORVANE_E2E_BUILD=$(BUILD)/other-relay npx vitest run --config vitest.e2e.config.ts \
	    tests/e2e/endpoints.e2e.ts tests/e2e/codex.e2e.ts tests/e2e/readability.e2e.ts -t "endpoints|Codex|built interface"; fi

# Tests of the real window (labelled "window" in CTest), under Xvfb and a private D-Bus session.
test-window:
	@if ctest --test-dir $(BUILD) -N -L window | grep -q 'Total Tests: [1-9]'; then \
	  scripts/with-test-session ctest --test-dir $(BUILD) --output-on-failure -L window; fi

# Opt-in, not part of test: the real Node.js-based tools, installed into ~/.cache/orvane-real-tools, verified
# against a loopback stub relay in a network namespace that has only loopback (needs root): a good key, and
# each way the relay fails (401, 429, 503, an unknown model), and for Kilo and OpenCode a user's commented
# .jsonc with a provider of their own, printed as a table.
test-real-tools: ui
	@$(MAKE) --no-print-directory configure CMAKE_ARGS="$(TEST_ARGS) $(CMAKE_ARGS)"
	cmake --build $(BUILD) -j$(JOBS) --target orvane-cli
	scripts/test-real-tools $(BUILD)

run: build
	@scripts/run-app $(BUILD)

install: build
	cmake --install $(BUILD)

# build/orvane_<version>_<arch>.deb
package: build
	cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) ui/dist
