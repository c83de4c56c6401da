// The widget that shows the player's pictures through libmpv's render API:
// OpenGL where the platform has it, libmpv's software renderer otherwise
// (for example on the offscreen platform of the tests).
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>

struct mpv_render_context;
class MpvPlayer;
class VideoGlSurface;

class VideoView : public QWidget {
    Q_OBJECT
public:
    enum class Renderer { Auto, OpenGL, Software };

    // The view draws the pictures of player from now on. With Auto, OpenGL
    // is used when an OpenGL context can be made on this platform.
    explicit VideoView(MpvPlayer *player, QWidget *parent = nullptr,
                       Renderer renderer = Renderer::Auto);
    ~VideoView() override;

    // The renderer in use (never Auto).
    Renderer renderer() const { return m_renderer; }
    // The current picture as drawn at the view's size, rendered now.
    QImage grabFrame();

    // For the player: shows picture (a cached frame, fitted into the view)
    // instead of libmpv's until cleared. libmpv's pictures are still taken
    // from it meanwhile, but not drawn.
    void showPicture(const QImage &picture);
    void clearPicture();
    bool showsPicture() const { return !m_picture.isNull(); }
    // The size in pixels pictures are shown at; empty while hidden.
    QSize pictureArea() const;

signals:
    // A new picture was rendered.
    void frameRendered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class VideoGlSurface;

    static void onRenderUpdate(void *ctx);
    void processRenderUpdate();
    // Makes the render context and switches libmpv's video output to it.
    bool createContext(void *glProcContext);
    void releaseContext();
    QImage renderSoftware(const QSize &size);
    void redrawSoftware();
    void noteRendered();
    // Lets libmpv hand over its picture without drawing it.
    void skipRender();
    // The shown picture, fitted and centred on black at size.
    QImage composed(const QSize &size) const;

    QPointer<MpvPlayer> m_player;
    Renderer m_renderer = Renderer::Software;
    mpv_render_context *m_ctx = nullptr;
    VideoGlSurface *m_gl = nullptr;
    QImage m_image;
    QImage m_picture; // shown instead of libmpv's, when set
    std::atomic_bool m_updatePending{false};
    // libmpv has handed over a picture not drawn yet (a redraw of the one
    // on screen is none).
    bool m_newFrame = false;
};
