// The whole shell on a real display: page start-up script, "app", "ipc" and a custom scheme, upload
// pieces, answers from workers, the theme call and destroy(). Skipped without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "webview/app.hpp"
#include "webview/pool.hpp"

namespace tarnwick::webview {
namespace {

// A valid Brotli stream that stores `data` without compressing it (uncompressed meta-blocks of at
// most 64 KiB), so the test needs no encoder.
Bytes brotli_stored(std::string_view data) {
    // Bits are packed lowest first, as Brotli reads them. For "abc" the header is 0x100020 over 21
    // bits, padded to three bytes, so the stream is 20 00 10, the three letters, then 03.
    Bytes out;
    std::uint32_t bits = 0;
    int count = 0;
    auto put = [&](std::uint32_t value, int n) {
        // Fewer than 8 bits are pending on entry and n is at most 16 here, so the shift stays
        // within 32 bits.
        bits |= value << count;
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    auto align = [&] {
        if (count > 0) put(0, 8 - count);
    };
    put(0, 1);   // window bits: 16
    for (std::size_t at = 0; at < data.size(); at += 65536) {
        std::size_t n = std::min<std::size_t>(65536, data.size() - at);
        put(0, 1);                                    // not the last meta-block
        put(0, 2);                                    // length in four nibbles
        // Lengths are stored less one, so a full block of 65536 goes in as 65535 and still fits 16
        // bits.
        put(static_cast<std::uint32_t>(n - 1), 16);
        put(1, 1);                                    // stored
        // Stored bytes must start on a byte boundary; insert would otherwise put them ahead of the
        // header bits still pending.
        align();
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    }
    // Data blocks cannot be marked last when they are stored, so an empty block closes the stream.
    // Empty input skips the loop and gives the single byte 06.
    put(1, 1);   // last
    put(1, 1);   // and empty
    align();
    return out;
}

// The script makes its calls one at a time and gathers the results in r. settle turns a resolved
// promise into {ok} and a rejected one into {err}, so an expected failure does not end the run.
// The report has to be sent before destroy(), since the page cannot report once its window is
// gone. The big upload is 3145733 bytes, an odd length, so it does not divide evenly into pieces
// of an even size.
constexpr std::string_view page = R"HTML(<!doctype html><meta charset="utf-8"><title>shell test</title>
<script>
(async () => {
  const T = window.__TARNWICK__;
  const settle = async (p) => { try { return { ok: await p }; } catch (e) { return { err: String(e) }; } };
  const bytes = (buffer) => Array.from(new Uint8Array(buffer));
  const r = {};
  r.api = Object.keys(T).join(',') + '|' + Object.keys(T.window).join(',');
  r.reloaded = T.window.reloaded;
  r.json = await settle(T.invoke('echo', { text: 'Rechnung €', n: 1 }));
  r.raw = bytes((await settle(T.invoke('echo', new Uint8Array([0, 1, 255]), { headers: { 'x-file-name': 'a b/€.pdf' } }))).ok);
  r.error = await settle(T.invoke('fail', {}));
  r.unknown = await settle(T.invoke('no_such', {}));
  r.worker = await settle(T.invoke('double_on_worker', { n: 21 }));
  const big = new Uint8Array(3 * 1024 * 1024 + 5);
  for (let i = 0; i < big.length; i++) big[i] = (i * 31) & 255;
  const back = new Uint8Array((await settle(T.invoke('echo', big))).ok);
  r.bigRaw = back.length === big.length && back.every((b, i) => b === big[i]);
  r.bigJson = await settle(T.invoke('length_of', { text: 'ß'.repeat(1500000) }));
  r.keyless = await fetch('ipc://localhost/echo', { method: 'POST', body: '{}',
    headers: { 'content-type': 'application/json' } }).then((x) => x.status, () => 'rejected');
  r.extras = await fetch(T.convertFileSrc('a b.txt')).then(async (x) => [x.status, x.headers.get('content-type'), await x.text()]);
  r.missingAsset = await fetch('missing.js').then((x) => x.status);
  r.assetWithQuery = await fetch('index.html?v=2').then(async (x) => [x.status, x.headers.get('content-type')]);
  // Getters planted on Object.prototype for what fetch looks up on its options and header list:
  // none may be handed an object that holds the invoke key.
  const planted = ['signal', 'mode', 'credentials', 'cache', 'redirect', 'referrer', 'referrerPolicy',
    'integrity', 'keepalive', 'window', 'priority', 'duplex', Symbol.iterator];
  let lookedAt = 0, keySeen = 0;
  const look = function () {
    lookedAt++;
    for (const o of [this, this && Object.getOwnPropertyDescriptor(this, 'headers')?.value])
      if (o && typeof o === 'object') for (const k of Object.keys(o)) if (String(o[k]).includes('k3Y.')) keySeen++;
    return undefined;
  };
  for (const name of planted) Object.defineProperty(Object.prototype, name, { get: look, configurable: true });
  r.plantedJson = await settle(T.invoke('echo', { n: 2 }));
  r.plantedRaw = (await settle(T.invoke('echo', new Uint8Array([7]), { headers: { 'x-folder': 'a' } }))).ok?.byteLength;
  for (const name of planted) delete Object.prototype[name];
  r.keySeen = keySeen;
  r.theme = await settle(T.window.setTheme('dark'));
  r.badTheme = await settle(T.window.setTheme('blue'));
  const frame = document.createElement('iframe');
  frame.srcdoc = '<p>frame</p>';
  document.body.append(frame);
  await new Promise((ok) => { frame.onload = ok; });
  r.frameApi = typeof frame.contentWindow.__TARNWICK__;
  await T.invoke('report', r);
  await T.window.destroy();
})().catch((e) => window.__TARNWICK__.invoke('report', { crashed: String(e && e.stack || e) }));
</script>)HTML";

// Filled by the callbacks of spec_for while run_app runs and read by the test afterwards.
struct Seen {
    Json report;
    int echo_calls = 0;
    std::string file_name_header;
    int destroyed = 0;
};

// The spec keeps a pointer to assets and its callbacks refer to seen, so both must outlive
// run_app.
AppSpec spec_for(Seen& seen, const AssetTable& assets, const std::filesystem::path& data) {
    AppSpec spec;
    spec.window.title = "shell test";
    spec.window.width = 640;
    spec.window.height = 480;
    spec.window.webview_data_folder = data;
    // The page's planted getters search for the first four characters of this key, so the two must
    // change together.
    spec.invoke_key = "k3Y.with/odd:chars!!";
    spec.assets = &assets;
    spec.on_destroyed = [&] { ++seen.destroyed; };
    spec.schemes.push_back({"extras", [](SchemeRequest request) {
        // Answers from a thread of its own, after the handler has returned; the request is
        // captured by value because the handler's copy is gone by then.
        std::thread([request] {
            std::string body = "path=" + request.path;
            // The page belongs to another origin, so fetch would reject without the allow header.
            // That fetch is not wrapped in settle, and a rejection would end the script.
            request.respond({200, "text/plain", {{"Access-Control-Allow-Origin", "*"}}, Bytes(body.begin(), body.end())});
        }).detach();
    }});
    spec.on_command = [&](Call&& call) {
        if (call.name == "echo") {
            ++seen.echo_calls;
            if (auto name = call.headers.find("x-file-name")) seen.file_name_header = *name;
            // The answer has the kind of the request: raw bytes come back as bytes, JSON as JSON.
            call.responder.answer(call.payload.is_raw() ? Answer::of_bytes(std::move(call.payload.raw))
                                                        : Answer::of_json(std::move(call.payload.json)));
        } else if (call.name == "fail") {
            call.responder.answer(Answer::of_error("The file is locked."));
        } else if (call.name == "double_on_worker") {
            // The task may run after this handler returns, so it takes copies of the responder and
            // the number and keeps no reference to call.
            spawn_task([responder = call.responder, n = call.payload.json.value("n", 0)] {
                responder.answer(Answer::of_json(n * 2));
            });
        } else if (call.name == "length_of") {
            // size() counts UTF-8 bytes, not characters: 1500000 times "ß" at two bytes each gives
            // 3000000.
            call.responder.answer(Answer::of_json(call.payload.json.value("text", "").size()));
        } else if (call.name == "report") {
            seen.report = std::move(call.payload.json);
            call.responder.answer(Answer::null());
        } else {
            // Tells the shell that the command is unknown; the page then sees "Command no_such not
            // found".
            return false;
        }
        return true;
    };
    return spec;
}

TEST(Shell, PageAndNativeSideTalkThroughTheBridge) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    // A broken shell would leave the loop running: end the process rather than hang the run.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(90));
        std::fputs("the shell test did not finish within 90 s\n", stderr);
        std::_Exit(1);
    }).detach();

    // The asset entry points into packed, which must stay alive and unchanged until run_app
    // returns.
    Bytes packed = brotli_stored(page);
    const EmbeddedAsset entries[] = {{"/index.html", packed.data(), packed.size()}};
    AssetTable assets{entries, 1};
    // The process id keeps test processes running at the same time out of each other's folder.
    auto data = std::filesystem::temp_directory_path() / ("tarnwick-shell-test-" + std::to_string(::getpid()));
    Seen seen;
    std::string error;
    int code = run_app(spec_for(seen, assets, data), error);
    std::error_code ignored;   // WebKit's helper processes may still be writing there
    std::filesystem::remove_all(data, ignored);

    EXPECT_EQ(code, 0) << error;
    EXPECT_EQ(seen.destroyed, 1);
    const Json& r = seen.report;
    // A crash report has none of the other keys, so the test stops here. The message is evaluated
    // only on failure, when the key is known to exist.
    ASSERT_FALSE(r.contains("crashed")) << r["crashed"];
    // Object.keys lists properties in the order they were added, so an extra, missing or reordered
    // one fails.
    EXPECT_EQ(r["api"], "invoke,convertFileSrc,window|onCloseRequested,destroy,setTheme,reloaded");
    EXPECT_EQ(r["reloaded"], false) << "a first load is no reload";
    EXPECT_EQ(r["json"], (Json{{"ok", {{"text", "Rechnung €"}, {"n", 1}}}}));
    EXPECT_EQ(r["raw"], (Json{0, 1, 255}));
    // The name reaches the handler still percent-encoded: the slash is %2F and the euro sign its
    // three UTF-8 bytes.
    EXPECT_EQ(seen.file_name_header, "a%20b%2F%E2%82%AC.pdf");
    EXPECT_EQ(r["error"], (Json{{"err", "The file is locked."}}));
    EXPECT_EQ(r["unknown"], (Json{{"err", "Command no_such not found"}}));
    EXPECT_EQ(r["worker"], (Json{{"ok", 42}}));
    EXPECT_EQ(r["bigRaw"], true);
    EXPECT_EQ(r["bigJson"], (Json{{"ok", 3000000}}));
    // Either outcome passes: an error status, or the string "rejected" when fetch itself fails.
    EXPECT_NE(r["keyless"], 200);
    // The five are json, raw, bigRaw, plantedJson and plantedRaw.
    EXPECT_EQ(seen.echo_calls, 5) << "the keyless call must not have run";
    EXPECT_EQ(r["extras"], (Json{200, "text/plain", "path=/a%20b.txt"}));
    EXPECT_EQ(r["missingAsset"], 404);
    EXPECT_EQ(r["assetWithQuery"], (Json{200, "text/html; charset=utf-8"}));
    EXPECT_EQ(r["plantedJson"], (Json{{"ok", {{"n", 2}}}}));
    // The byte length of the echoed buffer; a failed call would have no ok value to measure.
    EXPECT_EQ(r["plantedRaw"], 1);
    EXPECT_EQ(r["keySeen"], 0) << "a getter on Object.prototype was handed the invoke key";
    // JSON leaves out a property whose value is undefined, so {ok: undefined} arrives as an empty
    // object, while a failure would show err.
    EXPECT_EQ(r["theme"], Json::object()) << "resolves with nothing";
    EXPECT_EQ(r["badTheme"], (Json{{"err", "The theme must be light, dark or null."}}));
    // A srcdoc frame shares the page's origin, so the page can look inside it and would see the
    // API if it were there.
    EXPECT_EQ(r["frameApi"], "undefined");
}

}  // namespace
}  // namespace tarnwick::webview
