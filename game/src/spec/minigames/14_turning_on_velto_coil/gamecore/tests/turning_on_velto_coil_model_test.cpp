// The coil's settings, its power rule and its record.
#include "game/src/spec/minigames/14_turning_on_velto_coil/gamecore/gamecore_pz14.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace TurningOnVeltoCoilModelTests
{
using Gamecore::Puzzles::TurningOnVeltoCoil::Config;
using Gamecore::Puzzles::TurningOnVeltoCoil::Model;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

// Expected texture paths in the tests start with this file's folder.
const std::string path = "/minigames/pz14_turning_on_velto_coil/config.xml";

// A contact with fixed links to the given ids; canConnect false unless said.
std::string contact(unsigned id, const std::vector<unsigned>& links, bool canConnect = false,
                    const std::string& extra = "")
{
    // The x position is 100 times the id, so contact 1 stands at x='100'. The damaged-file cases
    // cut that element out by its exact text.
    std::string text = "<contact id='" + std::to_string(id) + "'><can_connect value='" + (canConnect ? "1" : "0") +
                       "'/>" + extra + "<position x='" + std::to_string(100 * id) + "' y='50' z='6'/><connections>";
    for (unsigned link : links)
        text += "<connection id='" + std::to_string(link) + "'/>";
    return text + "</connections></contact>";
}

// The optional skip element is passed as ready-made XML. The end cleat at 6, 7, 8 is where later
// tests expect a plug after a reset.
std::string wire(unsigned parent, const std::string& skip = "")
{
    return "<wire><start_cleat_position x='1' y='2' z='3'/><start_cleat_pivot x='4' y='5'/>"
           "<end_cleat_position x='6' y='7' z='8'/><end_cleat_pivot x='9' y='10'/><parent_contact id='" +
           std::to_string(parent) + "'/>" + skip + "</wire>";
}

// Attribute order and spacing matter here: the damaged-file cases find the parts they remove by
// exact text.
std::string coil(const std::string& contacts, const std::string& wires = "", const std::string& hints = "")
{
    return "<config>" + GamecoreTest::commonConfigElements() + "<contacts green_texture='g.png' red_texture='r.png'>" +
           contacts +
           "</contacts><wires end_cleat_texture='plug.png' wire_texture='w.png' mask_texture='m.png' "
           "mask_height='20' mask_width='30' mask_y='2' mask_x='3'>" +
           wires + "</wires><hints>" + hints + "</hints></config>";
}

class TurningOnVeltoCoilModelTest : public GamecoreTest::MinigameTest
{
protected:
    // The damaged-file test uses the result as well, so a failed load still has to yield a model,
    // not null.
    std::unique_ptr<Model> load(const std::string& text) { return loadMinigame<Model>(path, text); }

    // Gathers the whole board in index order, so one comparison also catches a contact that is lit
    // when it should be dark.
    static std::vector<bool> power(const Model& model)
    {
        std::vector<bool> on;
        for (std::size_t i = 0; i < model.getContactCount(); ++i)
            on.push_back(model.isPowerOn(i));
        return on;
    }
};

TEST_F(TurningOnVeltoCoilModelTest, ReadsItsSettingsAndStartsFromThem)
{
    // The first contact carries every optional part and the second has nothing but a position, so
    // one load covers both the values read and the defaults.
    const auto model = load(coil(contact(0, {1}, false,
                                         "<texture src='c.png'/><mask src='cm.png' height='11' width='12' y='13' "
                                         "x='14'/><pivot x='15' y='16'/><lights><light><position x='1' y='2' z='3'/>"
                                         "</light><light><pivot x='4' y='5'/><position x='6' y='7' z='8'/></light>"
                                         "</lights>") +
                                     "<contact id='1'><position x='0' y='0' z='0'/></contact>",
                                 wire(1, "<skip_connection id='0'/>") + wire(0), "<contact id='0' connected_to='1'/>"));
    const Config& config = model->getConfig();
    EXPECT_EQ(errors(), Strings{});
    ASSERT_EQ(config.getContactCount(), 2u);
    ASSERT_EQ(config.getWireCount(), 2u);
    ASSERT_EQ(config.getHintCount(), 1u);
    const Config::ContactDesc& first = config.getContact(0);
    EXPECT_EQ(first.texture, "/minigames/pz14_turning_on_velto_coil/c.png");
    EXPECT_EQ(first.mask, "/minigames/pz14_turning_on_velto_coil/cm.png");
    EXPECT_EQ(first.maskHeight, 11.0f);
    EXPECT_EQ(first.maskX, 14.0f);
    EXPECT_EQ(first.pivot, Vector2(15.0f, 16.0f));
    ASSERT_EQ(first.lights.size(), 2u);
    // The first light has no pivot element and falls back to 0, 0, while the second gives its own.
    EXPECT_EQ(first.lights[0].pivot, Vector2(0.0f, 0.0f));
    EXPECT_EQ(first.lights[1].position, Vector3(6.0f, 7.0f, 8.0f));
    EXPECT_FALSE(first.canConnect);
    // Without the optional parts: takes plugs, no pictures, a mask of 1 by 1 at 0, 0.
    const Config::ContactDesc& second = config.getContact(1);
    EXPECT_TRUE(second.canConnect);
    EXPECT_FALSE(second.texture || second.mask);
    EXPECT_EQ(second.maskWidth, 1.0f);
    EXPECT_EQ(second.maskHeight, 1.0f);
    EXPECT_EQ(second.maskX, 0.0f);
    EXPECT_EQ(second.pivot, Vector2(0.0f, 0.0f));
    // Wires keep the contact's id as written. An optional compares equal to a plain number only
    // when it holds one.
    EXPECT_EQ(config.getWire(0).parentContact, 1u);
    EXPECT_EQ(config.getWire(0).skipContact, 0u);
    // The second wire was written without a skip_connection element, which is no error and leaves
    // none.
    EXPECT_EQ(config.getWire(1).skipContact, std::nullopt);
    EXPECT_EQ(config.getWire(0).endCleatPivot, Vector2(9.0f, 10.0f));
    EXPECT_EQ(config.greenTexture_, "/minigames/pz14_turning_on_velto_coil/g.png");
    EXPECT_EQ(config.startCleatTexture_, std::nullopt);
    EXPECT_EQ(config.maskTexture_, "/minigames/pz14_turning_on_velto_coil/m.png");
    EXPECT_EQ(config.maskWidth_, 30.0f);
    EXPECT_EQ(config.maskY_, 2.0f);

    // The fixed link from 0 to 1 carries power as soon as the model is built; recomputePower has
    // not been called.
    EXPECT_EQ(power(*model), (std::vector<bool>{true, true}));
    // The plug starts at its wire's end cleat.
    EXPECT_EQ(model->getWirePosition(1), Vector3(6.0f, 7.0f, 8.0f));
    EXPECT_EQ(model->getWireConnection(0), std::nullopt);

    // A reload reads the lists afresh.
    model->getConfig().loadConfig(path, true);
    // Had the reload appended to the old lists, there would be two hints and four contacts.
    EXPECT_EQ(model->getConfig().getHintCount(), 1u);
    EXPECT_EQ(model->getConfig().getContactCount(), 2u);
}

// Power starts at the first contact and follows links as they are stored.
TEST_F(TurningOnVeltoCoilModelTest, PowerSpreadsAlongStoredLinks)
{
    // The powered column is in file order, not id order. In "by id, not by place" contact 5 comes
    // first and is the source; power goes from 5 to 0 and on to 7, while 3 stays dark because its
    // link points at 5 and none points at 3.
    const struct
    {
        const char* name;
        std::string contacts;
        std::vector<bool> powered;
    } cases[] = {
        {"a link forward", contact(0, {1}) + contact(1, {}), {true, true}},
        {"a link written backward only", contact(0, {}) + contact(1, {0}), {true, false}},
        {"a ring", contact(0, {1}) + contact(1, {2}) + contact(2, {0}), {true, true, true}},
        {"by id, not by place",
         contact(5, {0}) + contact(0, {7}) + contact(7, {}) + contact(3, {5}),
         {true, true, true, false}},
        {"a link to no contact", contact(0, {9}) + contact(1, {}), {true, false}},
        {"a link to itself", contact(0, {0, 1}) + contact(1, {}), {true, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(coil(c.contacts));
        // Even the link to contact 9 logs no error: an unknown id among the links is passed over
        // silently, unlike one named by a wire or a hint.
        EXPECT_EQ(errors(), Strings{});
        EXPECT_EQ(power(*model), c.powered);
        // The rule run again from a cleared board gives the same.
        model->recomputePower();
        // If the visits were not cleared, the spread would stop at the source and leave the other
        // contacts dark.
        EXPECT_EQ(power(*model), c.powered);
    }
}

TEST_F(TurningOnVeltoCoilModelTest, LinksComeAndGoOneOccurrenceAtATime)
{
    // Neither contact has a fixed link, so the links counted below are those added here.
    const auto model = load(coil(contact(0, {}) + contact(1, {})));
    // Adding the same id twice keeps two entries, as when two wires join the same pair of
    // contacts.
    model->addConnection(0, 1);
    model->addConnection(0, 1);
    // Links alone light nothing; power follows them at the next recompute.
    model->recomputePower();
    EXPECT_TRUE(model->isPowerOn(1));
    model->removeConnection(0, 1);
    // One of the two equal entries is gone and the other stays.
    EXPECT_EQ(model->getConnectionsCount(0), 1u);
    model->recomputePower();
    EXPECT_TRUE(model->isPowerOn(1)) << "the second link still carries power";
    // Contact 0 has no link to 4, so the removal does nothing and the count stays at 1.
    model->removeConnection(0, 4);
    EXPECT_EQ(model->getConnectionsCount(0), 1u);
    model->removeConnection(0, 1);
    model->recomputePower();
    // With the last link gone, the recompute clears contact 1 and the spread no longer reaches it;
    // the source stays lit.
    EXPECT_EQ(power(*model), (std::vector<bool>{true, false}));
}

TEST_F(TurningOnVeltoCoilModelTest, SolvedWhenEveryContactThatTakesNoPlugHasPower)
{
    // The last two cases differ in canConnect alone: a dark contact that takes no plug blocks the
    // solution, a dark socket does not.
    const struct
    {
        const char* name;
        std::string contacts;
        bool solved;
    } cases[] = {
        {"no contacts", "", true},
        {"the source alone", contact(0, {}), true},
        {"a powered lamp contact", contact(0, {1}) + contact(1, {}), true},
        {"an unpowered lamp contact", contact(0, {}) + contact(1, {}), false},
        {"an unpowered socket", contact(0, {}) + contact(1, {}, true), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load(coil(c.contacts))->isSolved(), c.solved) << c.name;
}

// The skip links each wire with a skip contact both ways, again if the
// links are there, and leaves plugs and power to the play.
TEST_F(TurningOnVeltoCoilModelTest, SkipLinksWiresToTheirSkipContacts)
{
    // Contact 0 is the source, 1 is a socket and 2 must be lit. The wires bridge 0 to 1 and 1 to
    // 2; the third has no skip contact and adds nothing.
    const auto model =
        load(coil(contact(0, {}) + contact(1, {}, true) + contact(2, {}),
                  wire(0, "<skip_connection id='1'/>") + wire(1, "<skip_connection id='2'/>") + wire(2)));
    model->skip();
    model->skip();
    // One skip gives contact 0 a single link, to 1, so two skips give two.
    EXPECT_EQ(model->getConnectionsCount(0), 2u);
    // The first wire adds its parent 0 to contact 1, then the second adds its skip contact 2, so
    // the list reads 0, 2, 0, 2 after both calls.
    EXPECT_EQ(model->getConnection(1, 0), 0u);
    EXPECT_EQ(model->getConnection(1, 1), 2u);
    EXPECT_EQ(model->getConnectionsCount(1), 4u);
    // The links to 2 are in place, but the spread has not run again.
    EXPECT_FALSE(model->isPowerOn(2));
    EXPECT_EQ(model->getWireConnection(0), std::nullopt);
    model->recomputePower();
    // Power now runs from 0 through 1 to 2, the last contact that needed it.
    EXPECT_TRUE(model->isSolved());
    model->reset();
    // The reset copies the links from the settings again, and contact 1 has none there.
    EXPECT_EQ(model->getConnectionsCount(1), 0u);
    EXPECT_FALSE(model->isSolved());
}

TEST_F(TurningOnVeltoCoilModelTest, ContactsNamedButNotThereAreLoggedAndLeftOut)
{
    // Each wire has one good and one unknown end. Of the hints, the first has an unknown second
    // contact, the next an unknown first one, and the last is complete.
    const auto model = load(coil(contact(0, {}) + contact(1, {}),
                                 wire(7, "<skip_connection id='1'/>") + wire(0, "<skip_connection id='8'/>"),
                                 "<contact id='0' connected_to='9'/><contact id='6' connected_to='1'/>"
                                 "<contact id='1' connected_to='0'/>"));
    const Config& config = model->getConfig();
    EXPECT_TRUE(log_.contains("a wire's parent contact names contact 7, which is not there: left out"));
    EXPECT_TRUE(log_.contains("a wire's skip contact names contact 8, which is not there: left out"));
    EXPECT_TRUE(log_.contains("a hint names contact 9, which is not there: left out"));
    // Both wires stay in the list; just the unknown ends are left out.
    ASSERT_EQ(config.getWireCount(), 2u);
    EXPECT_EQ(config.getWire(0).parentContact, std::nullopt);
    // The good end of the first wire survives although its parent is unknown.
    EXPECT_EQ(config.getWire(0).skipContact, 1u);
    EXPECT_EQ(config.getWire(1).skipContact, std::nullopt);
    ASSERT_EQ(config.getHintCount(), 1u);
    // The two broken hints are dropped whole, so the third from the file moves up to index 0.
    EXPECT_EQ(config.getHint(0).contact, 1u);
    // Without a parent the first wire links nothing.
    model->skip();
    // The second wire links nothing either, as its skip contact was left out. A sum of 0 means
    // both lists are empty.
    EXPECT_EQ(model->getConnectionsCount(0) + model->getConnectionsCount(1), 0u);
}

TEST_F(TurningOnVeltoCoilModelTest, TheRecordKeepsPowerLinksAndPlugs)
{
    const std::string text = coil(contact(0, {}) + contact(1, {}, true), wire(0) + wire(1));
    const auto saved = load(text);
    // A plugged wire is a link in each direction, as skip also stores it.
    saved->addConnection(0, 1);
    saved->addConnection(1, 0);
    saved->recomputePower();
    saved->connectWire(1, 0u);
    // 1.5 and 2.5 are exact as floats and 6.9 is not, so the last number is the one likely to show
    // digits lost in the text form.
    saved->setWirePosition(1, Vector3(1.5f, 2.5f, 6.9f));
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        // A fresh model for each form: contact 1 starts dark, with no links and no plugs in place,
        // so what is checked below has to come from the record.
        const auto loaded = load(text);
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(errors(), Strings{});
        // Power is not recomputed after loading; the flags come from the record itself.
        EXPECT_EQ(power(*loaded), (std::vector<bool>{true, true}));
        EXPECT_EQ(loaded->getConnectionsCount(1), 1u);
        // Contact 0 is a real id, so the record must keep a plug in contact 0 apart from no plug
        // at all, which is what the next check covers for wire 0.
        EXPECT_EQ(loaded->getWireConnection(1), 0u);
        EXPECT_EQ(loaded->getWireConnection(0), std::nullopt);
        EXPECT_EQ(loaded->getWirePosition(1), Vector3(1.5f, 2.5f, 6.9f));
    }
}

TEST_F(TurningOnVeltoCoilModelTest, ARecordOfOtherLengthsIsReset)
{
    const std::string twoAndTwo = coil(contact(0, {}) + contact(1, {}), wire(0) + wire(1));
    // One case has too few contacts and the other too many wires, so each list is checked by its
    // own length.
    const struct
    {
        const char* name;
        std::string savedWith;
    } cases[] = {
        {"a contact fewer", coil(contact(0, {}), wire(0) + wire(1))},
        {"a wire more", coil(contact(0, {}) + contact(1, {}), wire(0) + wire(1) + wire(0))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto saved = load(c.savedWith);
        // Moves the plug away from its rest, so a position kept from the record would show in the
        // last check.
        saved->setWirePosition(0, Vector3(9.0f, 9.0f, 9.0f));
        const auto loaded = load(twoAndTwo);
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(*saved);
        stored.load(*loaded);
        // The lengths are compared with the settings after loading, and a mismatch is logged
        // before the state starts over.
        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        // The record held one contact in the first case and three wires in the second; after the
        // reset both counts come from the settings again.
        EXPECT_EQ(loaded->getContactCount(), 2u);
        EXPECT_EQ(loaded->getWireCount(), 2u);
        // Back at the end cleat from the settings, not at the recorded 9, 9, 9.
        EXPECT_EQ(loaded->getWirePosition(0), Vector3(6.0f, 7.0f, 8.0f));
    }
}

TEST_F(TurningOnVeltoCoilModelTest, ADamagedFileLeavesNothing)
{
    const auto without = [](std::string text, const std::string& part) {
        // When the part is not in the text, find gives npos and erase throws, so a case whose text
        // no longer matches the builders fails instead of testing an undamaged file.
        return text.erase(text.find(part), part.size());
    };
    const std::string full = coil(contact(0, {1}) + contact(1, {}), wire(0), "<contact id='0' connected_to='1'/>");
    // The cases fail at different depths: the position cut out belongs to contact 1, so contact 0
    // has been read by then, and the missing mask height is met after all three lists are filled.
    // A missing element and a missing attribute raise different exceptions.
    const struct
    {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"no hints", without(full, "<hints><contact id='0' connected_to='1'/></hints>"),
         "TiXmlExt::ElementException caught"},
        {"a contact without a position", without(full, "<position x='100' y='50' z='6'/>"),
         "TiXmlExt::ElementException caught"},
        {"a link without an id",
         coil(contact(0, {}) + "<contact id='1'><position x='0' y='0' z='0'/><connections>"
                               "<connection/></connections></contact>"),
         "TiXmlExt::AttributeException caught"},
        {"a wire without its parent", without(full, "<parent_contact id='0'/>"), "TiXmlExt::ElementException caught"},
        {"no mask size", without(full, "mask_height='20' "), "TiXmlExt::AttributeException caught"},
        {"no lamp texture", without(full, " red_texture='r.png'"), "TiXmlExt::AttributeException caught"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.text);
        // The exception does not reach the caller; it is caught during the load and shows up in
        // the log.
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(log_.lines());
        const Config& config = model->getConfig();
        // What was read before the failure is dropped too, so no half-filled lists are left. The
        // three counts cannot cancel out, so a sum of 0 means each is 0.
        EXPECT_EQ(config.getContactCount() + config.getWireCount() + config.getHintCount(), 0u);
        // The default, not the 30 given in the text.
        EXPECT_EQ(config.maskWidth_, 1.0f);
        // In the case without a mask height the wire texture was already read when the load
        // failed, so this shows that it was cleared again.
        EXPECT_EQ(config.wireTexture_, "");
        EXPECT_EQ(model->getContactCount(), 0u);
        // An empty board counts as solved, since there is no contact left without power.
        EXPECT_TRUE(model->isSolved());
    }
}

TEST_F(TurningOnVeltoCoilModelTest, AnIndexBeyondTheListsIsAFailedCheckThatChangesNothing)
{
    // One contact and one wire, so index 0 is the only one within either list.
    const auto model = load(coil(contact(0, {}), wire(0)));
    model->addConnection(3, 0);
    model->setPowerOn(2);
    // The query runs the same check as the changes do and answers false.
    EXPECT_FALSE(model->isPowerOn(2));
    // The contact exists here and only the link index is too large. The 0 returned is also a
    // possible contact id, so callers have to stay below getConnectionsCount to tell them apart.
    EXPECT_EQ(model->getConnection(0, 5), 0u);
    model->connectWire(4, 0u);
    // These texts must match the strings handed to ORB_CHECK_AS. The one for links spells out the
    // member, while the code compares a local reference to it.
    EXPECT_TRUE(log_.hasFailedCheck("contactIndex < contactsModel_.size()"));
    EXPECT_TRUE(log_.hasFailedCheck("connectionIndex < contactsModel_[contactIndex].connections_.size()"));
    EXPECT_TRUE(log_.hasFailedCheck("wireIndex < wiresModel_.size()"));
}

TEST_F(TurningOnVeltoCoilModelTest, TheSampleCoilReadsWithoutAnError)
{
    // The macro has to be a string literal, as it is joined to the path at compile time. A file
    // that cannot be opened reads as empty text, and the counts below would then fail.
    std::ifstream file(ORB_SAMPLE_DATA_DIR "/minigames/pz14_turning_on_velto_coil/config.xml");
    const auto model = load(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    EXPECT_GE(config.getWireCount(), 2u);
    EXPECT_EQ(config.getHintCount(), 2u);
    // Contact ids in the sample that must have lamps. They are looked up by id because their
    // places in the list may differ.
    for (unsigned id : {0u, 8u, 33u, 58u, 27u})
    {
        const std::optional<std::size_t> index = config.findContactIndex(id);
        // Stops the test here when the id is missing, as the next line dereferences the index.
        ASSERT_TRUE(index) << id;
        EXPECT_FALSE(config.getContact(*index).lights.empty()) << id;
    }
    // Contact 0 comes first in the sample, which makes it the power source.
    EXPECT_EQ(config.findContactIndex(0), 0u);
    EXPECT_FALSE(model->isSolved());
    // Compares addresses: the lookup by name must give the very object that registration() holds,
    // not an equal one.
    EXPECT_EQ(Gamecore::PuzzleDescBase::find("turning_on_velto_coil"),
              &Gamecore::Puzzles::TurningOnVeltoCoil::registration());
}
}
