#!/usr/bin/env bash
# Makes an H.264 test video whose every frame carries its own frame number:
# a band of 16 black/white blocks across the top (most significant bit on the
# left, white = 1) that a test can decode from a rendered picture, and the
# number as text below it for a person looking at the video.
#
# usage: make_test_video.sh [options] OUTPUT
#   --rate R      frame rate, e.g. 25 or 30000/1001          (default 25)
#   --gop G       keyframe distance in frames                 (default 12)
#   --frames N    number of frames                            (default 75)
#   --size WxH    picture size, W a multiple of 16            (default 320x240)
#   --audio       add a sine tone as an AAC audio track
#   --pts-ms EXPR frame N starts at EXPR milliseconds (an ffmpeg expression
#                 of N), for videos whose frame rate varies; the file then
#                 keeps whole milliseconds as its time base
#   --texture     fill the picture below the band with moving noise and
#                 encode as a camera would (CABAC, deblocking), so that
#                 decoding costs what it costs on real footage
#   --bitrate B   target bit rate, e.g. 8M                     (default: x264's)
set -euo pipefail

rate=25
gop=12
frames=75
size=320x240
audio=0
pts_ms=
texture=0
bitrate=

usage() {
    sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}

while [ $# -gt 0 ]; do
    case "$1" in
    --rate) rate=$2; shift 2 ;;
    --gop) gop=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --audio) audio=1; shift ;;
    --pts-ms) pts_ms=$2; shift 2 ;;
    --texture) texture=1; shift ;;
    --bitrate) bitrate=$2; shift 2 ;;
    -h | --help) usage ;;
    --*) echo "unknown option: $1" >&2; usage ;;
    *) break ;;
    esac
done
[ $# -eq 1 ] || usage
out=$1

width=${size%x*}
height=${size#*x}
if [ $((width % 16)) -ne 0 ] || [ $((height % 2)) -ne 0 ]; then
    echo "size $size: the width must be a multiple of 16 and the height even" >&2
    exit 2
fi
band=$((height / 6))

# Blocks are whole multiples of 16 pixels wide so that chroma subsampling
# never blurs two bits into one another.
bits="if(lt(Y,$band),if(mod(floor(N/pow(2,15-floor(X*16/W))),2),235,16),128)"
filter="geq=lum='$bits':cb=128:cr=128"

preset=ultrafast
if [ "$texture" -eq 1 ]; then
    # geq over every pixel of a large picture is slow; noise and filled boxes
    # are not. The band is drawn over the noise: black, then one white box
    # per bit that is set in the frame number.
    filter="noise=alls=40:allf=t+u,drawbox=x=0:y=0:w=iw:h=$band:color=black:t=fill"
    for ((i = 0; i < 16; i++)); do
        filter="$filter,drawbox=x=$((i * width / 16)):y=0:w=$((width / 16)):h=$band:color=white:t=fill:enable='mod(floor(n/$((1 << (15 - i)))),2)'"
    done
    preset=veryfast
fi

font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
if [ -f "$font" ]; then
    filter="$filter,drawtext=fontfile=$font:text='%{n}':fontsize=$((height / 4)):fontcolor=white:x=(w-text_w)/2:y=$((band * 2))"
fi

inputs=(-f lavfi -i "color=c=gray:s=${size}:r=${rate}")
maps=(-map 0:v)
audio_opts=()
if [ "$audio" -eq 1 ]; then
    # As long as the video, so that neither track ends early.
    seconds=$(awk -v n="$frames" -v r="$rate" 'BEGIN {
        split(r, f, "/"); if (f[2] == "") f[2] = 1; printf "%.6f", n * f[2] / f[1] }')
    inputs+=(-f lavfi -i "sine=frequency=440:sample_rate=48000,atrim=duration=$seconds")
    maps+=(-map 1:a)
    audio_opts=(-c:a aac -b:a 64k)
fi

timing=()
trim="trim=end_frame=$frames"
if [ -n "$pts_ms" ]; then
    trim="$trim,settb=1/1000,setpts='round(($pts_ms)*0.001/TB)'"
    timing=(-fps_mode passthrough -enc_time_base:v 1:1000 -video_track_timescale 1000)
fi

ffmpeg -hide_banner -loglevel error -y "${inputs[@]}" "${maps[@]}" \
    -vf "$filter,$trim" "${timing[@]}" \
    -c:v libx264 -preset "$preset" ${bitrate:+-b:v "$bitrate"} -bf 2 -g "$gop" -keyint_min "$gop" \
    -x264-params scenecut=0 -pix_fmt yuv420p \
    "${audio_opts[@]}" "$out"
