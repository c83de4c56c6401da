# The two commands of the README: `make run` and `make test`.
# Both install the Debian packages that are missing, configure and build
# into build/ (data/ is staged beside the binaries by the build itself).

BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PACKAGES := g++ cmake ninja-build ccache pkg-config qt6-base-dev libarchive-dev \
            libssl-dev libbenchmark-dev libmpv-dev ffmpeg fonts-dejavu-core
DEMO := $(BUILD)/ZemkMobil/demo_video.dod

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO="sudo"; \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS); fi

build: configure
	cmake --build $(BUILD)

run: build
	@if [ -f $(DEMO) ]; then \
	  $(BUILD)/zizivudiz-cli text $(DEMO); \
	else \
	  echo "The demonstration study is not installed yet; showing the global settings instead."; \
	  $(BUILD)/zizivudiz-cli text $(BUILD)/ZEMK_INI.GST; \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD)
