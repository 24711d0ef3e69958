#pragma once

// The frame of the yard's well, drawn with nothing but SDL2 and OpenGL 3.3:
// the baseline of the program's frame with the well open as an inset or shown
// full screen. The window is made as the game makes its own (full screen at
// the desktop's size), the pictures are read once when it opens, and every
// frame draws the 1024 x 768 picture into a render target (as an inset: the
// yard, dimmed, with the well's close-up clipped to its round mask through the
// stencil; full screen: the close-up alone), then stretches the target over
// the window and swaps.
#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <filesystem>
#include <string>

class BareInsetFrame
{
public:
    enum class Content
    {
        Inset,
        FullScreen
    };

    // The folder "resources" of the sample data.
    BareInsetFrame(const std::filesystem::path& resources, Content content);
    ~BareInsetFrame();
    BareInsetFrame(const BareInsetFrame&) = delete;
    BareInsetFrame& operator=(const BareInsetFrame&) = delete;

    // Empty once the window, the context and every picture are ready.
    const std::string& error() const { return error_; }

    // Draws and shows one frame, then reads the window's messages.
    void frame();

private:
    struct Picture
    {
        GLuint texture = 0;
        int width = 0;
        int height = 0;
    };

    enum PictureId
    {
        YardBack,
        Well,
        GateClosed,
        Rope,
        SignWorkshop,
        Black,
        WellStencil,
        WellInside,
        Hook,
        PictureCount
    };

    bool openWindow();
    bool buildProgram();
    bool loadPicture(PictureId id, const std::filesystem::path& file);
    bool makeRenderTarget();
    void makeGlyphAtlas();
    void setTarget(int width, int height);
    void drawQuad(GLuint texture, float x, float y, float width, float height, float alpha = 1.0f);
    void drawPicture(PictureId id, float x, float y, float alpha = 1.0f);
    void drawLine(float x, float y);
    void drawInset();
    void drawFullScreen();

    Content content_;
    std::string error_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLint rectLocation_ = -1;
    GLint targetLocation_ = -1;
    GLint uvRectLocation_ = -1;
    GLint advanceLocation_ = -1;
    GLint alphaLocation_ = -1;
    GLint alphaRefLocation_ = -1;
    GLuint targetTexture_ = 0;
    GLuint targetDepthStencil_ = 0;
    GLuint targetFramebuffer_ = 0;
    GLuint glyphAtlas_ = 0;
    std::array<Picture, PictureCount> pictures_{};
};
