// The updater plugin as the page calls it, against a local HTTPS server with a throwaway CA and
// a throwaway signing key; installations go over a copy of a program in a temporary folder.
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <fstream>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include "shell/plugins/updater.hpp"
#include "support/file_size_limit.hpp"
#include "support/fixture.hpp"
#include "support/minisign_keys.hpp"
#include "support/package_database.hpp"
#include "support/recording_page.hpp"
#include "support/test_tls.hpp"
#include "update/minisign.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using testing::LocalHttpsServer;
using testing::MinisignKey;

// Runs a program and answers its exit code.
int run(const fs::path& program) {
    int rc = std::system((program.string() + " >/dev/null 2>&1").c_str());
    // A program ended by a signal has no exit code. The -1 keeps that case apart from the 0 of the
    // old program and the 1 of the new one.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The channel id the tests hand over as "__CHANNEL__:41". Each recorded message must carry it,
// which shows that the plugin answers on the channel it was given.
constexpr std::uint64_t kChannel = 41;

// A test first adjusts settings() and passes them to use(), then makes its calls as the page
// would. The server reads manifest and artifact when a request arrives, so a test can change them
// between calls. Anything in the settings is fixed once the plugin is made and needs another
// plugin to change.
class Updater : public ::testing::Test {
  protected:
    // The members are ready when this body runs, so the server already has an address to put into
    // the manifest. The two programs differ in their exit codes, 0 and 1, which lets run() tell
    // which one is installed.
    Updater() {
        // The "installed program" is a copy of /bin/true; the update is /bin/false.
        fs::copy_file("/bin/true", installed);
        old_program = testing::file_text(installed);
        new_program = testing::file_text("/bin/false");
        // The signature covers exactly the bytes the server will send. A test that sets artifact
        // must also sign those bytes and replace the manifest.
        manifest = manifest_offering("1.15.0", server.url("/download/kelmora"),
                                     key.sign_base64(new_program));
    }

    // Puts a single platform entry into the manifest, so naming another platform leaves nothing
    // for this one. Address and signature go in as given, which lets the tests offer broken ones.
    std::string manifest_offering(std::string_view version, std::string_view url,
                                  std::string_view signature,
                                  std::string_view platform = "linux-x86_64") {
        boost::json::object m{{"version", version},
                              {"notes", "Faster focus sessions"},
                              {"pub_date", "2026-12-20T08:00:00Z"}};
        boost::json::object entry{{"url", url}, {"signature", signature}};
        m["platforms"] = boost::json::object{{platform, entry}};
        return boost::json::serialize(m);
    }

    update::UpdaterSettings settings() {
        update::UpdaterSettings s;
        s.endpoint = server.url("/software/kelmora/latest.json");
        s.pubkey = key.public_key_setting();
        s.current_version = "1.14.0";
        s.install_path = installed;
        // The local server's certificate comes from the test CA, so without this file every fetch
        // from it would fail.
        s.https.ca_file = testing::test_certificates().ca;
        return s;
    }

    // Must come before the first plugin call of a test. Taking the settings by value lets a test
    // keep its own copy.
    void use(update::UpdaterSettings s) {
        b.shell().plugins().add(shell::plugins::make_updater_plugin(std::move(s)));
    }

    // Handing over the shared page is what lets events() see the channel messages of these calls
    // later.
    testing::Reply call(std::string_view name, const std::string& args = "{}") {
        return testing::page_call(b.app(), name, args, page);
    }

    // Checks, expects an offer, then downloads and installs it; the answer of the second call.
    testing::Reply check_and_install() {
        auto offer = call("plugin:updater|check");
        EXPECT_TRUE(offer.ok && offer.value().is_object()) << offer;
        // An ASSERT macro cannot be used in a function that returns a value, so the failed EXPECT
        // is followed by a plain return. It also keeps the code below from reading a rid out of
        // null or an error.
        if (!offer.ok || !offer.value().is_object())
            return offer;
        auto rid = offer.value().at("rid").as_int64();
        // With a rid of 7 the arguments read {"rid":7,"onEvent":"__CHANNEL__:41"}.
        return call("plugin:updater|download_and_install",
                    "{\"rid\":" + std::to_string(rid) +
                        ",\"onEvent\":\"__CHANNEL__:" + std::to_string(kChannel) + "\"}");
    }

    // The download's events as the page's channel received them, in order.
    std::vector<boost::json::value> events() const {
        std::vector<boost::json::value> out;
        for (const auto& [id, json] : page->calls()) {
            EXPECT_EQ(id, kChannel);
            auto v = boost::json::parse(json);
            // The index must equal the number of messages collected so far: 0 for the first, 1 for
            // the second. A lost, repeated or swapped message therefore fails here, before its
            // content is looked at.
            EXPECT_EQ(v.at("index").as_int64(), static_cast<std::int64_t>(out.size()));
            out.push_back(v.at("message"));
        }
        return out;
    }

    // Looks at the bytes, the folder and a real run, since each can fail alone: a partial download
    // may remain beside an intact program, and an intact file may have lost its permission to
    // execute.
    void expect_untouched() {
        EXPECT_EQ(testing::file_text(installed), old_program);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.path()))
            names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"kelmora"}) << "no leftovers beside it";
        EXPECT_EQ(run(installed), 0) << "still the old program";
    }

    // Serves the manifest, the artifact, a truncated artifact and a missing one.
    void serve(const LocalHttpsServer::Request& r, LocalHttpsServer::Connection& c) {
        // Counts the request before the path is matched, so an artifact answered with 404 counts
        // too. Manifest requests do not, which lets a test prove that a check took place but no
        // download.
        if (r.target.starts_with("/download/"))
            ++downloads;
        if (r.target == "/software/kelmora/latest.json")
            c.send(LocalHttpsServer::response("200 OK", manifest,
                                              "Content-Type: application/json\r\n"));
        else if (r.target == "/download/kelmora")
            c.send(LocalHttpsServer::response("200 OK", artifact ? *artifact : new_program));
        else if (r.target == "/download/truncated") {
            // The header still announces the full length while the second half of the body is
            // missing. For a program of 1000 bytes the client is told 1000 and gets 500 before the
            // connection ends.
            auto whole = LocalHttpsServer::response("200 OK", new_program);
            c.send(whole.substr(0, whole.size() - new_program.size() / 2));
        } else if (r.target == "/download/chunked") {
            std::string body = new_program;
            std::string out =
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"
                "Connection: close\r\n\r\n";
            char size[16];
            // A chunk's size is written in hexadecimal: a body of 255 bytes is announced as "ff".
            // The whole program goes out as one chunk, and the chunk of size 0 after it marks the
            // end, so the client never learns the length beforehand.
            std::snprintf(size, sizeof size, "%zx", body.size());
            out += std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
            c.send(out);
        } else if (r.target == "/download/longer") {
            // Announces the program and sends more after it.
            c.send(LocalHttpsServer::response("200 OK", new_program).append(1 << 20, 'x'));
        } else if (r.target == "/download/huge") {
            // Announces 2^40 bytes, far above the cap of 2^28, so the header alone is enough for a
            // refusal. The body that follows would keep a client busy that did not look at the
            // header.
            c.send("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n");
            send_until_gone(c, std::string(64 * 1024, 'x'));
        } else if (r.target == "/download/endless" || r.target == "/software/kelmora/endless") {
            // Without a length the body lasts until the connection closes, so the client can only
            // notice the excess by counting what has arrived. The same answer serves as an
            // artifact and as a manifest.
            c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            send_until_gone(c, std::string(64 * 1024, 'x'));
        } else if (r.target == "/download/drip") {
            c.send("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n");
            // Ten bytes every 20 ms make at most 500 bytes a second. The announced 100000000 bytes
            // stay below the size cap, so only a limit on rate or time can end this transfer.
            send_until_gone(c, "0123456789", std::chrono::milliseconds(20));
        } else
            c.send(LocalHttpsServer::response("404 Not Found", "no such file"));
    }

    // Sends `piece` again and again until the client has gone.
    static void send_until_gone(LocalHttpsServer::Connection& c, const std::string& piece,
                                std::chrono::milliseconds pause = {}) {
        // The loop has no other end than a failed send, so it relies on the client closing the
        // connection once it gives up. With the default pause of zero the pieces follow each other
        // without sleeping.
        while (c.send(piece))
            if (pause.count())
                std::this_thread::sleep_for(pause);
    }

    testing::TempDir folder;
    // Built from folder, so it has to be declared after it.
    fs::path installed = folder.path() / "kelmora";
    std::string old_program, new_program;
    MinisignKey key;
    std::string manifest;
    std::optional<std::string> artifact;  // served instead of new_program when set
    // Atomic because the server's handler raises it while the test may read it.
    std::atomic<int> downloads = 0;       // requests for an artifact
    // Declared after the members its handler reads, and so built after them and destroyed before
    // them. Moving it up would let a request reach a manifest or artifact that does not exist yet
    // or any more.
    LocalHttpsServer server{[this](const auto& r, auto& c) { serve(r, c); }};
    testing::Backend b;
    std::shared_ptr<testing::RecordingPage> page = std::make_shared<testing::RecordingPage>();
};

TEST_F(Updater, NoNewerVersionAnswersNull) {
    use(settings());
    // None of these ranks above the running 1.14.0. Build metadata such as "+rebuild" does not
    // count in the comparison, and the release candidate "-rc.2" ranks below the release of the
    // same number.
    for (const char* version : {"1.14.0", "1.13.9", "1.14.0+rebuild", "1.14.0-rc.2"}) {
        // The signature "x" could not pass verification, yet the answer is null and not an error:
        // a check that offers nothing does not complain about the signature.
        manifest = manifest_offering(version, server.url("/download/kelmora"), "x");
        auto r = call("plugin:updater|check");
        ASSERT_TRUE(r.ok) << version << ": " << r;
        EXPECT_EQ(r.json, "null") << version;
    }
}

TEST_F(Updater, ANewerVersionIsOfferedWithItsDetails) {
    use(settings());
    auto r = call("plugin:updater|check");
    ASSERT_TRUE(r.ok) << r;
    auto offer = r.value().as_object();
    // The JSON library may hold a whole number as signed or unsigned, and either will do for an
    // id.
    EXPECT_TRUE(offer.at("rid").is_int64() || offer.at("rid").is_uint64());
    EXPECT_EQ(offer.at("version"), "1.15.0");
    EXPECT_EQ(offer.at("currentVersion"), "1.14.0");
    EXPECT_EQ(offer.at("body"), "Faster focus sessions");
    EXPECT_EQ(offer.at("date"), "2026-12-20T08:00:00Z");
    // Compared as parsed values, so spacing and the order of the keys do not matter.
    EXPECT_EQ(offer.at("rawJson"), boost::json::parse(manifest));
    // A second check is a second update object.
    auto again = call("plugin:updater|check");
    // The manifest is unchanged, so a differing id shows that offers are not shared between
    // checks.
    EXPECT_NE(again.value().at("rid"), offer.at("rid"));

    // Without notes and date the body is empty and the date null.
    manifest =
        R"({"version":"v2.0.0","platforms":{"linux-x86_64":{"url":"https://x/y","signature":"s"}}})";
    auto bare = call("plugin:updater|check");
    ASSERT_TRUE(bare.ok) << bare;
    // A leading "v" is accepted when versions are compared, and the page gets the text as the
    // manifest wrote it.
    EXPECT_EQ(bare.value().at("version"), "v2.0.0");
    EXPECT_EQ(bare.value().at("body"), "");
    EXPECT_TRUE(bare.value().at("date").is_null());
}

TEST_F(Updater, MalformedManifestsAndMissingSettingsAreErrors) {
    auto s = settings();
    use(s);
    struct Case {
        std::string manifest;
        const char* error_start;
    } cases[] = {
        {"not json", "Invalid update manifest: not JSON"},
        {"[1,2]", "Invalid update manifest: not a JSON object"},
        {R"({"platforms":{}})", "Invalid update manifest: no \"version\" text"},
        {R"({"version":"one","platforms":{}})", "Invalid update manifest: invalid version"},
        {R"({"version":"1.15.0"})", "Invalid update manifest: no \"platforms\" object"},
        {R"({"version":"1.15.0","notes":5,"platforms":{}})",
         "Invalid update manifest: \"notes\" is not a text"},
        {manifest_offering("1.15.0", "https://x/y", "s", "windows-x86_64"),
         "The update manifest offers nothing for the platform linux-x86_64"},
        {R"({"version":"1.15.0","platforms":{"linux-x86_64":{"signature":"s"}}})",
         "Invalid update manifest: the entry of linux-x86_64 has no \"url\""},
        {R"({"version":"1.15.0","platforms":{"linux-x86_64":{"url":"https://x"}}})",
         "Invalid update manifest: the entry of linux-x86_64 has no \"signature\""},
    };
    // One plugin serves all the cases, as each check fetches the manifest again. An error in one
    // round must not stop the next from being judged by its own manifest.
    for (const auto& c : cases) {
        manifest = c.manifest;
        auto r = call("plugin:updater|check");
        ASSERT_FALSE(r.ok) << c.manifest;
        // Only the start is compared, because a message may go on with details of the particular
        // input.
        EXPECT_TRUE(r.error().starts_with(c.error_start)) << c.manifest << ": " << r.error();
    }
}

TEST(UpdaterSettings, WithoutAddressOrKeyNothingIsFetched) {
    std::atomic<int> requests = 0;
    LocalHttpsServer server([&](const auto&, auto& c) {
        ++requests;
        c.send(LocalHttpsServer::response("200 OK", "{}"));
    });
    MinisignKey key;
    struct Case {
        std::string endpoint, pubkey;
        const char* error;
    } cases[] = {
        {"", key.public_key_setting(), "The updater has no manifest address configured"},
        {server.url("/latest.json"), "", "The updater has no public key configured"},
        {server.url("/latest.json"), "bm90IGEga2V5", "The updater's public key is not valid: "},
        // Only HTTPS is spoken.
        {"http://127.0.0.1:9/latest.json", key.public_key_setting(),
         "Failed to fetch the update manifest: "},
    };
    // Each case needs its own backend, since the address and the key under test are part of the
    // plugin's settings.
    for (const auto& c : cases) {
        testing::Backend b;
        update::UpdaterSettings s;
        s.endpoint = c.endpoint;
        s.pubkey = c.pubkey;
        s.current_version = "1.14.0";
        s.https.ca_file = testing::test_certificates().ca;
        b.shell().plugins().add(shell::plugins::make_updater_plugin(s));
        auto r = testing::page_call(b.app(), "plugin:updater|check");
        ASSERT_FALSE(r.ok) << c.error;
        EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
    }
    // The count runs over all cases together, so this also shows that a bad public key is reported
    // before the manifest is asked for and not after.
    EXPECT_EQ(requests, 0);
}

TEST(UpdaterSettings, AServerOutsideTheTrustedAuthoritiesIsRefused) {
    LocalHttpsServer server(
        [](const auto&, auto& c) { c.send(LocalHttpsServer::response("200 OK", "{}")); });
    testing::Backend b;
    MinisignKey key;
    update::UpdaterSettings s{
        server.url("/latest.json"), key.public_key_setting(), "1.14.0", {}, {}, {}};
    s.https.ca_file = "/etc/ssl/certs/ca-certificates.crt";  // the system's, not the test CA
    b.shell().plugins().add(shell::plugins::make_updater_plugin(s));
    auto r = testing::page_call(b.app(), "plugin:updater|check");
    ASSERT_FALSE(r.ok);
    // The start of the message places the failure in the connection. Had the "{}" been accepted,
    // the complaint would be about a manifest without a version.
    EXPECT_TRUE(r.error().starts_with("Failed to fetch the update manifest: ")) << r.error();
}

TEST_F(Updater, AGoodSignatureInstallsOverTheProgramWithProgressEvents) {
    use(settings());
    auto r = check_and_install();
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, "null");
    EXPECT_EQ(testing::file_text(installed), new_program);
    EXPECT_EQ(run(installed), 1) << "the installed program is now the new one and runs";

    auto seen = events();
    // Guards front() and back() below and asks for at least one Progress between Started and
    // Finished.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), boost::json::parse(R"({"event":"Started","data":{"contentLength":)" +
                                               std::to_string(new_program.size()) + "}}"));
    EXPECT_EQ(seen.back(), boost::json::parse(R"({"event":"Finished"})"));
    std::uint64_t received = 0;
    // Leaves out the first and the last event. Writing i + 1 < size avoids subtracting from an
    // unsigned size; with four events the loop visits 1 and 2.
    for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].at("event"), "Progress");
        received += seen[i].at("data").at("chunkLength").to_number<std::uint64_t>();
    }
    // How the download is cut into chunks is left open; only their sum is fixed, so no byte may be
    // reported twice or left out.
    EXPECT_EQ(received, new_program.size());
}

TEST_F(Updater, WithoutAnnouncedLengthStartedCarriesNone) {
    manifest =
        manifest_offering("1.15.0", server.url("/download/chunked"), key.sign_base64(new_program));
    use(settings());
    auto r = check_and_install();
    ASSERT_TRUE(r.ok) << r;
    auto seen = events();
    ASSERT_FALSE(seen.empty());
    // The data object is still there but empty, so a page can read it without first testing for
    // its presence.
    EXPECT_EQ(seen.front(), boost::json::parse(R"({"event":"Started","data":{}})"));
    EXPECT_EQ(testing::file_text(installed), new_program);
}

TEST_F(Updater, AnArchiveHoldingTheProgramInstallsIt) {
    // tar.gz made by Debian's tar, holding the new program under the installed name.
    testing::TempDir work;
    fs::create_directory(work.path() / "kelmora-1.15.0");
    // The program lies one folder deep under its installed name, so the install has to find it
    // inside the archive.
    fs::copy_file("/bin/false", work.path() / "kelmora-1.15.0" / "kelmora");
    auto tgz = work.path() / "kelmora.tar.gz";
    ASSERT_EQ(
        std::system(("tar -czf " + tgz.string() + " -C " + work.path().string() + " kelmora-1.15.0")
                        .c_str()),
        0);
    artifact = testing::file_text(tgz);
    // The signature is made over the archive as downloaded, not over the program inside it. The
    // false selects the legacy form of signature, so this test also covers that form being
    // accepted.
    manifest = manifest_offering("1.15.0", server.url("/download/kelmora"),
                                 key.sign_base64(*artifact, false));
    use(settings());
    auto r = check_and_install();
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(testing::file_text(installed), new_program);
}

TEST_F(Updater, FailuresLeaveTheInstalledProgramUntouched) {
    // This key is used in two ways. Under its own id it is refused because the ids differ; given
    // the id of our key, it passes that comparison and only the signature itself can give it away.
    MinisignKey other;
    // Two kinds of rows need care. The "longer" artifact is signed together with its extra bytes,
    // so it would install if the client kept them; the mismatch shows that it stops at the
    // announced length. In the trusted comment a tab separates the fields, so "version:" after a
    // space belongs to the timestamp field and names no version.
    struct Case {
        const char* what;
        std::string url;
        std::string signature;
        const char* error_start;
    } cases[] = {
        {"bad signature", server.url("/download/kelmora"), key.sign_base64("something else"),
         "Invalid update signature: the signature does not match the file"},
        {"legacy form, bad", server.url("/download/kelmora"),
         key.sign_base64(new_program + "x", false),
         "Invalid update signature: the signature does not match the file"},
        {"another key", server.url("/download/kelmora"), other.sign_base64(new_program),
         "Invalid update signature: the signature was made with another key"},
        {"another key with our key id", server.url("/download/kelmora"),
         update::encode_base64(other.with_key_id_of(key).sign(new_program)),
         "Invalid update signature: the signature does not match the file"},
        {"signature not Base64", server.url("/download/kelmora"), "%%%",
         "Invalid update signature: not valid Base64"},
        {"truncated download", server.url("/download/truncated"), key.sign_base64(new_program),
         "Failed to download the update: "},
        {"missing artifact", server.url("/download/missing"), key.sign_base64(new_program),
         "Failed to download the update: HTTP status 404"},
        {"artifact over plain HTTP", "http://127.0.0.1:9/kelmora", key.sign_base64(new_program),
         "Failed to download the update: "},
        // An older build, validly signed in its day, offered under the newer version.
        {"an older build offered as newer", server.url("/download/kelmora"),
         key.sign_base64(new_program, true, "timestamp:1765790000\tfile:kelmora\tversion:1.13.0"),
         "Invalid update signature: the signed version 1.13.0 is not the offered version 1.15.0"},
        {"no signed version", server.url("/download/kelmora"),
         key.sign_base64(new_program, true, "timestamp:1765790000\tfile:kelmora"),
         "Invalid update signature: the trusted comment names no version"},
        {"a version that is no field of its own", server.url("/download/kelmora"),
         key.sign_base64(new_program, true, "timestamp:1765790000 version:1.15.0"),
         "Invalid update signature: the trusted comment names no version"},
        {"a signed version that is not one", server.url("/download/kelmora"),
         key.sign_base64(new_program, false, "version:1.15"),
         "Invalid update signature: the signed version \"1.15\" is not valid"},
        {"longer than announced", server.url("/download/longer"),
         key.sign_base64(new_program + std::string(1 << 20, 'x')),
         "Invalid update signature: the signature does not match the file"},
        {"an announced length past the cap", server.url("/download/huge"),
         key.sign_base64(new_program),
         "Failed to download the update: the server announces 1099511627776 bytes, more than "
         "the 268435456 allowed"},
    };
    use(settings());
    for (const auto& c : cases) {
        manifest = manifest_offering("1.15.0", c.url, c.signature);
        auto r = check_and_install();
        ASSERT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.error().starts_with(c.error_start)) << c.what << ": " << r.error();
        // Checked after each case, so that a leftover is blamed on the case that made it and the
        // next one starts from the old program.
        expect_untouched();
    }
}

// A release signed as the README says, by the minisign tool itself with the version in its
// trusted comment, installs; the same build signed as an older version is refused.
TEST_F(Updater, AReleaseSignedByTheMinisignToolWithItsVersionInstalls) {
    if (std::system("command -v minisign >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "minisign is not installed (scripts/setup.sh installs it)";
    testing::TempDir keys;
    auto p = [&](const char* name) { return (keys.path() / name).string(); };
    std::ofstream(p("kelmora"), std::ios::binary) << new_program;
    // Input comes from /dev/null so that the tool can never wait for someone to type, and only an
    // exit code of 0 counts as success.
    auto run_tool = [](const std::string& command) {
        return std::system((command + " >/dev/null 2>&1 </dev/null").c_str()) == 0;
    };
    // The -W makes a secret key without a password, so the signing below asks for none.
    ASSERT_TRUE(run_tool("minisign -G -W -p " + p("key.pub") + " -s " + p("key.sec")));
    auto s = settings();
    // The setting holds the Base64 form of the whole public key file, its comment line included.
    s.pubkey = update::encode_base64(testing::file_text(p("key.pub")));
    use(s);
    // The refused version must come first: expect_untouched() needs the old program in place, and
    // the 1.15.0 round replaces it.
    for (const char* version : {"1.13.0", "1.15.0"}) {
        // The shell's printf turns the \t into a real tab, which makes the version a field of its
        // own. Each round signs the same file again and writes kelmora.minisig anew.
        ASSERT_TRUE(run_tool("minisign -S -s " + p("key.sec") + " -m " + p("kelmora") + " -t \"$(printf 'version:" +
                             version + "\\tfile:kelmora')\""));
        manifest = manifest_offering("1.15.0", server.url("/download/kelmora"),
                                     update::encode_base64(testing::file_text(p("kelmora.minisig"))));
        auto r = check_and_install();
        if (std::string_view(version) == "1.13.0") {
            ASSERT_FALSE(r.ok);
            EXPECT_EQ(r.error(), "Invalid update signature: the signed version 1.13.0 is not the "
                                 "offered version 1.15.0");
            expect_untouched();
        } else {
            ASSERT_TRUE(r.ok) << r;
            EXPECT_EQ(testing::file_text(installed), new_program);
        }
    }
}

// The version check holds on its own too: a build not newer than the running one is refused.
TEST_F(Updater, ASignedVersionNotAboveTheRunningOneIsRefused) {
    auto s = settings();
    s.current_version = "1.15.0";
    // Used directly, without the plugin, because a check by a running 1.15.0 would answer null and
    // never get as far as verifying. The offer is therefore put together by hand.
    update::Updater updater(s);
    update::Offer offer{*update::parse_manifest(manifest),
                        {server.url("/download/kelmora"), key.sign_base64(new_program)},
                        "1.15.0"};
    auto artifact = updater.download(offer, nullptr);
    ASSERT_TRUE(artifact.has_value()) << artifact.error();
    // The signed and the offered version agree here, so the comparison with the running version is
    // the only one left to refuse the file.
    EXPECT_EQ(updater.verify(offer, *artifact).error(),
              "Invalid update signature: the signed version 1.15.0 is not newer than the running "
              "version 1.15.0");
}

// The download goes to a file beside the program, within its bounds: a size past the cap as it
// arrives, a rate below the least one, a whole transfer too long. Nothing is left behind.
TEST_F(Updater, DownloadsPastTheirBoundsAreRefused) {
    struct Case {
        const char* what;
        const char* path;
        // Each row narrows just the bound it is about, and fields not named keep their defaults.
        // The drip brings about 500 bytes a second: too slow for the 1024 of the second row, but
        // fast enough for the 1 of the third, where the 300 ms for the whole transfer run out
        // instead.
        update::DownloadLimits limits;
        const char* error_start;
    } cases[] = {
        {"no length, past the cap", "/download/endless", {.max_bytes = 1 << 20},
         "Failed to download the update: the body is longer than the 1048576 bytes allowed"},
        {"a drip below the least rate", "/download/drip",
         {.min_bytes_per_second = 1024, .min_rate_window_s = 1},
         "Failed to download the update: Operation too slow"},
        {"longer than the whole time", "/download/drip",
         {.min_bytes_per_second = 1, .whole_ms = 300},
         "Failed to download the update: Operation timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The limits are part of the settings, so each case gets a new backend with its own
        // plugin. The fixture's backend is left without one.
        testing::Backend fresh;
        auto s = settings();
        s.download = c.limits;
        fresh.shell().plugins().add(shell::plugins::make_updater_plugin(s));
        manifest = manifest_offering("1.15.0", server.url(c.path), key.sign_base64(new_program));
        auto offer = testing::page_call(fresh.app(), "plugin:updater|check", "{}", page);
        ASSERT_TRUE(offer.ok) << offer;
        auto rid = std::to_string(offer.value().at("rid").as_int64());
        // No onEvent is passed here, so these downloads run without a channel for their progress.
        auto r = testing::page_call(fresh.app(), "plugin:updater|download_and_install",
                                    "{\"rid\":" + rid + "}", page);
        ASSERT_FALSE(r.ok);
        EXPECT_TRUE(r.error().starts_with(c.error_start)) << r.error();
        expect_untouched();
    }
}

TEST_F(Updater, AManifestPastItsCapIsRefused) {
    auto s = settings();
    s.endpoint = server.url("/software/kelmora/endless");
    use(s);
    auto r = call("plugin:updater|check");
    ASSERT_FALSE(r.ok);
    // The manifest has a cap of its own, 2^20 bytes, much lower than the one for artifacts. The
    // answer announces no length, so the excess is found while reading.
    EXPECT_EQ(r.error(),
              "Failed to fetch the update manifest: the body is longer than the 1048576 bytes "
              "allowed");
}

TEST_F(Updater, AnInstallThatCannotWriteIsAnErrorAndChangesNothing) {
    use(settings());
    auto offer = call("plugin:updater|check");
    ASSERT_TRUE(offer.ok) << offer;
    auto rid = std::to_string(offer.value().at("rid").as_int64());
    // The download runs before the limit below is set, because it writes a file too and would
    // otherwise be the step that fails.
    ASSERT_TRUE(call("plugin:updater|download", "{\"rid\":" + rid + "}").ok);
    testing::Reply r;
    {
        // The disk refuses files larger than the old program.
        testing::FileSizeLimit limit(old_program.size() / 2);
        r = call("plugin:updater|install", "{\"rid\":" + rid + "}");
    }
    ASSERT_FALSE(r.ok);
    EXPECT_TRUE(r.error().starts_with("Failed to install the update: cannot write")) << r.error();
    expect_untouched();
}

TEST_F(Updater, AProgramThatCannotBeReplacedFailsBeforeTheDownload) {
    // Its folder was removed while it ran (a folder this user may not write answers alike:
    // install_test.cpp).
    auto gone = folder.path() / "gone";
    // This folder is never created, and the last check on it makes sure that the updater does not
    // create it either.
    auto s = settings();
    s.install_path = gone / "kelmora";
    use(s);
    auto r = check_and_install();
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error(),
              cat("Failed to install the update: the folder ", gone.string(),
                  " that holds the program cannot be written (No such file or directory); "
                  "install the new version the way this one was installed"));
    // The check itself did reach the server, but only requests for artifacts are counted.
    EXPECT_EQ(downloads, 0) << "nothing is fetched";
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(fs::exists(gone));
    // A download alone is not refused: it installs nothing.
    auto offer = call("plugin:updater|check");
    ASSERT_TRUE(offer.ok) << offer;
    auto rid = std::to_string(offer.value().at("rid").as_int64());
    EXPECT_TRUE(call("plugin:updater|download", "{\"rid\":" + rid + "}").ok);
    // The one request comes from the plain download; the refused attempt before it added none.
    EXPECT_EQ(downloads, 1);
}

// As root the folder takes a new file, so only dpkg's answer stops the update of a packaged
// program (which "dpkg --verify" would then report as changed).
TEST_F(Updater, AProgramThatAPackageOwnsIsRefusedBeforeTheDownload) {
    testing::PackageDatabase packages({folder.path(), installed});
    use(settings());
    auto r = check_and_install();
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error(), cat("Failed to install the update: the program ", installed.string(),
                             " belongs to the package kelmora; install the new version with the "
                             "package manager"));
    EXPECT_EQ(downloads, 0) << "nothing is fetched";
    // The refusal comes before Started, so the page never shows progress for an update that cannot
    // be installed.
    EXPECT_TRUE(events().empty());
    expect_untouched();
}

TEST_F(Updater, DownloadThenInstallAndBadResourceIds) {
    use(settings());
    auto offer = call("plugin:updater|check");
    ASSERT_TRUE(offer.ok) << offer;
    auto rid = std::to_string(offer.value().at("rid").as_int64());
    // Installing too early is an error but does not use up the offer: the same id is downloaded
    // and installed below.
    EXPECT_EQ(call("plugin:updater|install", "{\"rid\":" + rid + "}").error(),
              "This update has not been downloaded yet");
    ASSERT_TRUE(call("plugin:updater|download", "{\"rid\":" + rid + "}").ok);
    EXPECT_EQ(testing::file_text(installed), old_program) << "a download alone installs nothing";
    ASSERT_TRUE(call("plugin:updater|install", "{\"rid\":" + rid + "}").ok);
    EXPECT_EQ(testing::file_text(installed), new_program);

    // An id that was never given out and a missing id are different errors: the first is looked up
    // and not found, the second fails while the arguments are read.
    EXPECT_EQ(call("plugin:updater|download_and_install", R"({"rid":999})").error(),
              "No update with the resource id 999");
    EXPECT_EQ(call("plugin:updater|download_and_install", "{}").error(),
              "invalid args `rid` for command plugin:updater|download_and_install: missing or "
              "invalid");
}

}  // namespace
}  // namespace kelmora
