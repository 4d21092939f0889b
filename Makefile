# Orvane Client: top-level commands. See README.md.
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DORVANE_WERROR=ON
endif

.PHONY: all setup console host build test test-lint test-host test-console test-devserver test-e2e test-window test-fuzz test-update-e2e test-package package run bench clean

all: build

setup:
	@bash scripts/setup.sh

# The console's build output is what the host embeds.
console: setup
	npm run build -w @orvane/console

host: setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

build: console host

test: build
	$(MAKE) -k test-lint test-host test-console test-devserver test-e2e test-window test-fuzz test-update-e2e test-package

test-host:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# ESLint over the console (with the import boundaries between features) and the formatting check.
test-lint:
	npm run lint
	bash scripts/check-format.sh

test-console:
	npm run test --if-present -w @orvane/console -w @orvane/business

test-devserver:
	npm run test --if-present -w @orvane/console-devserver

test-e2e:
	bash scripts/test-e2e.sh

# Self-update: libFuzzer targets for a short while (FUZZ_SECONDS), and the
# real-window update from one build to the next.
test-fuzz:
	bash scripts/test-fuzz.sh

test-update-e2e:
	bash scripts/test-update-e2e.sh

test-window:
	bash scripts/test-window.sh

# The Debian package (build/orvane-client_<version>_<arch>.deb).
package: build
	cmake --build $(BUILD) --target package

# Builds the package, runs lintian, opens the unpacked client under Xvfb.
test-package:
	bash scripts/test-package.sh

run: build
	bash scripts/run.sh

bench: build
	bash bench/run.sh

clean:
	rm -rf $(BUILD) frontend/dist
