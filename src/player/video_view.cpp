// libmpv tells on its own thread that a picture is due; the view renders it
// on the UI thread. libmpv's video output waits (up to 200 ms) for each
// picture to be rendered, so pictures are rendered even while the view is
// hidden (then at a tiny size) to keep playback running at speed.
#include "player/video_view.h"

#include "player/mpv_player.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QResizeEvent>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

namespace {

// Two platforms are ruled out by name because they offer no on-screen OpenGL; on any other
// platform a throwaway context is created, and OpenGL is chosen only if that succeeds.
bool openGlAvailable() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    QOpenGLContext probe;
    return probe.create() && probe.isValid();
}

// libmpv looks up OpenGL functions through this, passing back the context pointer handed to
// createContext in mpv_opengl_init_params.
void *glProcAddress(void *ctx, const char *name) {
    return reinterpret_cast<void *>(static_cast<QOpenGLContext *>(ctx)->getProcAddress(name));
}

// A picture too small to cost anything, for a view nobody sees.
const QSize HiddenSize(16, 16);

} // namespace

// The OpenGL drawing surface, filling the view.
class VideoGlSurface : public QOpenGLWidget {
public:
    // Clicks and drags pass through the surface to the view beneath it.
    explicit VideoGlSurface(VideoView *view) : QOpenGLWidget(view), m_view(view) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void renderTo(int fboId, const QSize &size) {
        // The fields are the framebuffer id, its width and height in device pixels, and an
        // internal format of 0, which leaves the format unspecified.
        mpv_opengl_fbo fbo{fboId, size.width(), size.height(), 0};
        // The target is the widget's default framebuffer, whose origin is at the bottom, so libmpv
        // flips the picture vertically.
        int flipY = 1;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_view->m_ctx, params);
    }

protected:
    // This runs once the surface's own context exists, so the render context is only made when the
    // surface is first shown; createContext does nothing if a render context already exists.
    void initializeGL() override { m_view->createContext(context()); }

    void paintGL() override {
        // With no render context (creation failed, or libmpv is shutting down) the surface is just
        // cleared to black.
        if (!m_view->m_ctx) {
            QOpenGLFunctions *gl = context()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        // Multiplying by devicePixelRatio gives the size in device pixels, so high-DPI screens are
        // rendered at full resolution.
        renderTo(int(defaultFramebufferObject()), size() * devicePixelRatio());
        // Only a new picture counts as shown: a repaint of the one on
        // screen (an expose, a resize) says nothing about a step.
        if (m_view->m_newFrame) {
            m_view->m_newFrame = false;
            m_view->noteRendered();
        }
    }

private:
    VideoView *m_view;
};

// Renderer::Auto becomes OpenGL only when openGlAvailable succeeds. The connection to
// aboutToShutDown frees the render context before the libmpv core it belongs to is destroyed.
VideoView::VideoView(MpvPlayer *player, QWidget *parent, Renderer renderer)
    : QWidget(parent), m_player(player) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_renderer = renderer;
    if (m_renderer == Renderer::Auto)
        m_renderer = openGlAvailable() ? Renderer::OpenGL : Renderer::Software;
    if (player) connect(player, &MpvPlayer::aboutToShutDown, this, &VideoView::releaseContext);
    if (m_renderer == Renderer::OpenGL)
        m_gl = new VideoGlSurface(this); // the context follows when it is first shown
    else
        createContext(nullptr);
}

VideoView::~VideoView() {
    releaseContext();
}

// Returns whether a render context exists. A null glProcContext selects libmpv's software
// renderer. On success the view attaches to the player and switches libmpv's video output to draw
// through this context.
bool VideoView::createContext(void *glProcContext) {
    if (!m_player || m_ctx) return m_ctx != nullptr;
    mpv_opengl_init_params glInit{&glProcAddress, glProcContext};
    char apiGl[] = MPV_RENDER_API_TYPE_OPENGL;
    char apiSw[] = MPV_RENDER_API_TYPE_SW;
    // For software, the second entry's type is the terminator, so the list ends there and glInit
    // is ignored.
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, glProcContext ? apiGl : apiSw},
        {glProcContext ? MPV_RENDER_PARAM_OPENGL_INIT_PARAMS : MPV_RENDER_PARAM_INVALID, &glInit},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&m_ctx, m_player->handle(), params) < 0) {
        qWarning("libmpv: cannot create the %s renderer", glProcContext ? "OpenGL" : "software");
        m_ctx = nullptr;
        return false;
    }
    // libmpv calls this callback on its own thread.
    mpv_render_context_set_update_callback(m_ctx, &VideoView::onRenderUpdate, this);
    m_player->setView(this);
    // libmpv's own output for embedding; it draws through this context.
    mpv_set_property_string(m_player->handle(), "vo", "libmpv");
    return true;
}

// Setting the output to null and detaching from the player come first, so the player stops waiting
// for pictures from this view. The surface's context is made current because freeing the render
// context releases OpenGL resources.
void VideoView::releaseContext() {
    if (!m_ctx) return;
    // Back to decoding without pictures, so positions stay exact.
    if (m_player) {
        mpv_set_property_string(m_player->handle(), "vo", "null");
        m_player->setView(nullptr);
    }
    if (m_gl) m_gl->makeCurrent();
    mpv_render_context_set_update_callback(m_ctx, nullptr, nullptr);
    mpv_render_context_free(m_ctx);
    m_ctx = nullptr;
    if (m_gl) m_gl->doneCurrent();
}

void VideoView::onRenderUpdate(void *ctx) {
    auto *self = static_cast<VideoView *>(ctx);
    // Only the first wakeup queues a call to processRenderUpdate. Later wakeups that arrive before
    // it runs are dropped, since that call renders the newest picture anyway.
    if (!self->m_updatePending.exchange(true))
        QMetaObject::invokeMethod(self, &VideoView::processRenderUpdate, Qt::QueuedConnection);
}

void VideoView::processRenderUpdate() {
    // The flag is cleared before the update, so a wakeup that arrives during this call queues
    // another one.
    m_updatePending = false;
    if (!m_ctx || !(mpv_render_context_update(m_ctx) & MPV_RENDER_UPDATE_FRAME)) return;
    // libmpv also asks for pictures that repeat the one on screen; they do
    // not show a new frame.
    mpv_render_frame_info info{};
    const mpv_render_param query{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
    // A failed query counts as a new frame. Otherwise only a presented picture that is not a
    // redraw counts.
    if (mpv_render_context_get_info(m_ctx, query) < 0 ||
        ((info.flags & MPV_RENDER_FRAME_INFO_PRESENT) &&
         !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW)))
        m_newFrame = true;
    // While a cached picture is on screen, libmpv's frame is consumed without being drawn, so its
    // output does not stall, and the frame is still reported below.
    if (showsPicture() && m_ctx) {
        skipRender();
    } else if (m_gl) {
        // When the surface is visible, paintGL renders and reports the frame later. When it is
        // hidden, the frame is rendered and reported here at once, and the early return skips the
        // shared report below.
        if (m_gl->isVisible()) {
            m_gl->update();
        } else {
            m_gl->makeCurrent();
            m_gl->renderTo(int(m_gl->defaultFramebufferObject()), HiddenSize);
            m_gl->doneCurrent();
            if (m_newFrame) noteRendered();
            m_newFrame = false;
        }
        return;
    } else if (isVisible()) {
        // The picture is rendered at the widget's device size into m_image, which paintEvent then
        // draws.
        m_image = renderSoftware(size() * devicePixelRatio());
        update();
    } else {
        renderSoftware(HiddenSize);
    }
    if (m_newFrame) noteRendered();
    m_newFrame = false;
}

void VideoView::skipRender() {
    // SKIP_RENDERING makes libmpv take the frame without drawing it; a small target is passed all
    // the same.
    int skip = 1;
    if (m_gl) {
        m_gl->makeCurrent();
        mpv_opengl_fbo fbo{int(m_gl->defaultFramebufferObject()), HiddenSize.width(),
                           HiddenSize.height(), 0};
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_ctx, params);
        m_gl->doneCurrent();
        return;
    }
    QImage image(HiddenSize, QImage::Format_RGBX8888);
    int surface[2] = {HiddenSize.width(), HiddenSize.height()};
    size_t stride = size_t(image.bytesPerLine());
    char format[] = "rgb0";
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, surface},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                 {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_ctx, params);
}

// The view itself paints the picture; an OpenGL surface steps aside.
void VideoView::showPicture(const QImage &picture) {
    // Hiding the OpenGL surface lets this widget's own paintEvent draw the picture.
    m_picture = picture;
    if (m_gl) m_gl->hide();
    update();
}

void VideoView::clearPicture() {
    // Does nothing when no picture is held. Otherwise libmpv's output returns: the surface is
    // shown again, or the software image is re-rendered at the current size.
    if (m_picture.isNull()) return;
    m_picture = QImage();
    if (m_gl) {
        m_gl->show();
        m_gl->update();
    } else {
        redrawSoftware();
    }
}

QSize VideoView::pictureArea() const {
    // Empty while the view is hidden.
    return isVisible() ? size() * devicePixelRatio() : QSize();
}

QImage VideoView::composed(const QSize &size) const {
    // A picture of the exact size is returned as it is. Otherwise it is fitted inside the size,
    // keeping its aspect ratio, and centred on black: a 1920x1080 picture in 800x800 becomes
    // 800x450 at (0, 175).
    if (m_picture.size() == size) return m_picture;
    QImage image(size, QImage::Format_RGBX8888);
    image.fill(Qt::black);
    QPainter painter(&image);
    const QSize fitted = m_picture.size().scaled(size, Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint((size.width() - fitted.width()) / 2,
                                   (size.height() - fitted.height()) / 2),
                            fitted),
                      m_picture);
    return image;
}

void VideoView::noteRendered() {
    // The player is told first, then the signal follows.
    if (m_player) m_player->frameShown();
    emit frameRendered();
}

QImage VideoView::renderSoftware(const QSize &size) {
    // An empty size, such as a widget of zero size, gives a null image, as does a missing context.
    if (!m_ctx || size.isEmpty()) return QImage();
    QImage image(size, QImage::Format_RGBX8888);
    int surface[2] = {size.width(), size.height()};
    size_t stride = size_t(image.bytesPerLine());
    char format[] = "rgb0"; // R, G, B, padding in memory order: RGBX8888
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, surface},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_render(m_ctx, params) < 0) return QImage();
    // With the ratio set, a painter draws the image at the widget's logical size.
    image.setDevicePixelRatio(devicePixelRatio());
    return image;
}

QImage VideoView::grabFrame() {
    // A held picture comes first, then the OpenGL framebuffer, then a fresh software render.
    if (showsPicture()) return composed(size() * devicePixelRatio());
    if (m_gl) return m_gl->grabFramebuffer();
    return renderSoftware(size() * devicePixelRatio());
}

void VideoView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // With an OpenGL surface, the child surface covers the view, so only a black backing is
    // filled; a software image is stretched to the view's rect.
    if (showsPicture())
        painter.drawImage(rect(), composed(size() * devicePixelRatio()));
    else if (m_gl || m_image.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_image);
}

void VideoView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The surface follows the view's size; a software image is re-rendered at the new size.
    if (m_gl)
        m_gl->setGeometry(rect());
    else
        redrawSoftware();
}

void VideoView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Pictures that came while hidden were rendered at a tiny size.
    redrawSoftware();
}

void VideoView::redrawSoftware() {
    // Only the software path keeps its own image. It needs a context, a visible view and no held
    // picture.
    if (m_gl || !m_ctx || !isVisible() || showsPicture()) return;
    m_image = renderSoftware(size() * devicePixelRatio());
    update();
}
