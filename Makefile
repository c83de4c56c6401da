# The two commands of the README: `make run` and `make test` (and
# `make sanitize`, the suite under the sanitizers).
# Both install the Debian packages that are missing, configure and build
# into build/ (data/ is staged beside the binaries by the build itself).

BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# ffmpeg is the converter of "Videos konvertieren".
PACKAGES := g++ cmake ninja-build ccache pkg-config qt6-base-dev qt6-translations-l10n \
            libarchive-dev libssl-dev libbenchmark-dev libmpv-dev qt6-charts-dev qt6-svg-dev \
            libxlsxwriter-dev \
            libavformat-dev libavcodec-dev libswscale-dev libavutil-dev \
            ffmpeg
# Only the tests need these: ffmpeg makes the test videos, LibreOffice reads
# the exported spreadsheets and documents back, Xvfb gives the player's
# OpenGL view a real X server, poppler-utils turns the study report into
# pictures and text, openbox draws the title bars the window placement is
# tested under.
TEST_PACKAGES := ffmpeg fonts-dejavu-core libreoffice-calc-nogui libreoffice-writer-nogui \
                 xvfb xauth libgl1-mesa-dri desktop-file-utils poppler-utils openbox
DEMO := $(BUILD)/ZemkMobil/demo_video.dod

.PHONY: all deps test-deps configure build run test bench install clean sanitize
PREFIX ?= /usr/local

all: build

# Installs the packages of $(1) that are missing (through sudo when not root).
define install_missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO="sudo"; \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

test-deps: deps
	$(call install_missing,$(TEST_PACKAGES))

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS); fi

build: configure
	cmake --build $(BUILD)

run: build
	$(BUILD)/zizivudiz $(DEMO)

test: test-deps build
	cd $(BUILD) && ctest --output-on-failure -j2

# The whole test suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build directory of its own (not part of
# `make test`: a full build). Any report stops its program (UBSan does not
# recover), so the test it belongs to fails with the report in its output;
# the command-line program the tests start runs instrumented too. Leaks are
# not reported: the libraries below Qt and libmpv keep memory to the end by
# design. The instrumentation brings compiler warnings of its own, so this
# build does not treat warnings as errors (the normal build does).
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
SANITIZE_JOBS ?= 2

sanitize: test-deps
	@if [ ! -f $(SANITIZE_BUILD)/build.ninja ]; then \
	  cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_C_FLAGS="-O1 $(SANITIZE_FLAGS)" -DCMAKE_CXX_FLAGS="-O1 $(SANITIZE_FLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE_FLAGS)" \
	    -DZZ_WERROR=OFF -DZZ_BUILD_BENCH=OFF; \
	fi
	cmake --build $(SANITIZE_BUILD) -j$(SANITIZE_JOBS)
	cd $(SANITIZE_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j$(SANITIZE_JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# The benchmarks at a real display drive the program through XTest on Xvfb
# under openbox and read the picture back from the screen: opening a long
# study against the demonstration study, then scrubbing and far jumps beside
# mpv. Not part of `make test` nor of `make bench`.
BENCH_DISPLAY_PACKAGES := python3-xlib mpv
.PHONY: bench-display
bench-display: test-deps build
	$(call install_missing,$(BENCH_DISPLAY_PACKAGES))
	bench/bench_open_display.py --build $(BUILD)
	bench/bench_display.py --build $(BUILD)

# The programs into $(PREFIX)/bin, the installation data into
# $(PREFIX)/share/zizivudiz, a desktop entry, an icon and the ".dod" type.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)
	-update-desktop-database -q $(PREFIX)/share/applications 2>/dev/null
	-update-mime-database $(PREFIX)/share/mime 2>/dev/null

clean:
	rm -rf $(BUILD)

# ---- Debian package: `make package` builds build/zizivudiz_<version>_amd64.deb
# from the normal build with CPack (the programs, the installation data,
# manual pages, shell completion, desktop entry, icon, file type and
# AppStream metainfo, as `make install` lays them out). `make test` builds
# it too and checks it in a scratch root; `make package-check` installs it
# on this machine with apt, runs it and removes it again (a release check by
# hand, as root or through sudo).
# dpkg-shlibdeps (dpkg-dev) and file find the libraries the programs need;
# appstreamcli validates the metainfo; man renders the manual pages.
PACKAGING_PACKAGES := dpkg-dev file appstream man-db
.PHONY: package-deps package package-check
package-deps:
	$(call install_missing,$(PACKAGING_PACKAGES))
test-deps: package-deps
# Only what the package holds is built (in the normal build tree, so `make
# test` after it, or before it, builds nothing twice).
package: package-deps configure
	cmake --build $(BUILD) --target zizivudiz zizivudiz-cli man_pages
	cd $(BUILD) && cpack -G DEB
package-check: package
	SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO="sudo"; \
	version=$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(BUILD)/CMakeCache.txt); \
	$$SUDO tools/package_check.sh $(BUILD)/zizivudiz_$${version}_amd64.deb
# ---- end of Debian package
