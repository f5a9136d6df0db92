# Thin wrapper over the CMake presets: `make run` and `make test` are the whole set-up.
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test sanitize fuzz web jsmodule web-test web-serve install package clean

all: build

build:
	cmake --preset default
	cmake --build --preset default --parallel $(JOBS)

# Runs the program of the default build, which make test builds and tests, on the shipped sample
# list in a scratch folder, so that NAMES.TXT lands in build/run. It builds the program alone if
# it is not built yet; after make test it starts at once.
run:
	bash .ci/install-packages
	cmake --preset default
	cmake --build --preset default --parallel $(JOBS) --target keldo
	mkdir -p build/run
	cp data/KELDO.DAT build/run/KELDO.DAT
	cd build/run && ../default/keldo

test:
	bash .ci/install-packages
	$(MAKE) build
	ctest --preset default --parallel $(JOBS)

sanitize:
	bash .ci/install-packages
	cmake --preset sanitize
	cmake --build --preset sanitize --parallel $(JOBS)
	ctest --preset sanitize --parallel $(JOBS)

# The libFuzzer targets, built with clang, each run for about a minute (FUZZ_SECONDS to change it).
fuzz:
	bash .ci/install-packages
	bash .ci/fuzz

# The page: the program compiled for the browser with Emscripten, in build/web/page, ready for any
# static host; and the JavaScript module.
web: jsmodule
	bash .ci/install-packages web
	cmake --preset web
	cmake --build --preset web --parallel $(JOBS)

# The JavaScript module, compiled with Emscripten apart from the page, built for speed: in
# build/jsmodule/package, a package for Node and the browser.
jsmodule:
	bash .ci/install-packages web
	cmake --preset jsmodule
	cmake --build --preset jsmodule --parallel $(JOBS)

# The page's tests in headless Chromium (puppeteer-core, pinned in tests/web/package-lock.json),
# against the terminal program where they compare the two: built here, as `make build` builds it.
# Each runs twice: the page served by the tests' own server, and by nginx with web/nginx/keldo.conf
# (skipped without nginx, unless KELDO_REQUIRE_NGINX=1).
web-test: web
	cmake --preset default
	cmake --build --preset default --parallel $(JOBS) --target keldo
	test -d tests/web/node_modules || npm ci --prefix tests/web --no-audit --no-fund
	ctest --preset web --parallel 4

# Serves the page on this machine only, for development (Python's server; web/nginx/keldo.conf
# for a real one); WEB_PORT to choose the port.
WEB_PORT ?= 8018
web-serve: web
	@echo "KELDO in a browser: http://127.0.0.1:$(WEB_PORT)/"
	python3 -m http.server --bind 127.0.0.1 --directory build/web/page $(WEB_PORT)

# Installs the program's build under PREFIX. The program finds its sample list from where it is
# installed, so the prefix is the install's alone: the next build is not changed by it.
PREFIX ?= /usr/local

install:
	cmake --preset program
	cmake --build --preset program --parallel $(JOBS)
	cmake --install build/program --prefix "$(PREFIX)"

# The Debian package and the tarball, from a Release build of their own for /usr, into
# build/package.
package:
	cmake --preset package
	cmake --build --preset package --parallel $(JOBS)
	cpack --preset package

clean:
	rm -rf build
