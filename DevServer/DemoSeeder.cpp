/*
 * Writes a fixed set of demo content into a store that is not yet marked as seeded. All steps and
 * the mark run inside one store transaction. The tables below supply the texts, and a generator
 * with a fixed start value composes the people. Pictures are tied to news and applications only by
 * name: separate steps build the same names from the same running numbers, so a change to
 * numbering or naming must be made in both.
 */
#include "DevServer/DemoSeeder.h"

#include "DevServer/DemoPictures.h"

#include <array>
#include <cstdio>
#include <vector>

namespace veltrane::devserver {

namespace {

    // Shared by the picture and news steps, so both cover numbers 1 to 48. With twelve topics,
    // each topic is used four times.
    constexpr int kNewsCount = 48;

    struct NewsTopic {
        const char* title;
        const char* summary;
        const char* publisher;
    };

    constexpr std::array<NewsTopic, 12> kNewsTopics = { {
        { "公司年度工作会议顺利召开", "总结全年成绩，部署新一年重点工作", "总经理办公室" },
        { "移动办公平台全面上线", "员工可随时随地处理审批与通知", "信息技术部" },
        { "第三季度经营数据发布", "营业收入同比增长百分之十二", "财务部" },
        { "新员工入职培训圆满结束", "一百二十名新同事完成为期两周的培训", "人力资源部" },
        { "安全生产月活动启动", "全员参与隐患排查与应急演练", "安全保卫部" },
        { "客户满意度调查结果出炉", "服务满意度达到历史最高水平", "客户服务中心" },
        { "公司荣获行业创新奖", "自主研发的管理系统获得专家好评", "品牌宣传部" },
        { "员工健康体检安排通知", "体检将于下月分批进行，请按时参加", "工会" },
        { "节能减排成效显著", "办公区用电量同比下降百分之八", "行政部" },
        { "技术交流沙龙第十期举行", "围绕移动安全与数据保护展开讨论", "研发中心" },
        { "志愿者服务队走进社区", "为社区老人提供智能手机使用指导", "团委" },
        { "合作伙伴大会成功举办", "来自全国的两百余家合作伙伴参会", "市场部" },
    } };

    struct ApplicationSeed {
        const char* owner;
        const char* category;
        const char* name;
        const char* description;
        int forcedKind; // 0 absent, 1 <true/>, 2 <false/>, 3.. text forms below
        // Read only when forcedKind is 3, so a row of that kind needs a text here and the others
        // can leave it null.
        const char* forcedText;
        bool focus;
    };

    // A row's position gives its number in picture names and install paths: the first row is
    // application 1. Inserting a row in the middle therefore renumbers those after it. The rows
    // cover an absent flag, both booleans and several text spellings, so a client meets each form.
    constexpr std::array<ApplicationSeed, 9> kApplications = { {
        { "carrier", "tools", "掌上营业厅", "话费查询、流量办理、账单一手掌握", 2, nullptr, true },
        { "carrier", "tools", "流量助手", "实时查看流量使用情况，超额提醒", 3, "No", false },
        { "carrier", "news", "移动资讯", "每日要闻与行业动态推送", 0, nullptr, false },
        { "carrier", "news", "手机报", "精选新闻，早晚两刊", 3, "0", false },
        { "company", "efficiency", "企业邮箱", "公司邮件随身收发，必装应用", 1, nullptr, false },
        { "company", "efficiency", "移动审批", "请假、报销、采购审批随时处理", 3, "false", true },
        { "company", "efficiency", "会议室预订", "查看空闲会议室并一键预订", 2, nullptr, false },
        { "company", "finance", "差旅报销", "拍照上传票据，报销进度实时可查", 3, "No", true },
        { "company", "finance", "工资条", "每月工资明细安全查看", 0, nullptr, false },
    } };

    struct NotificationSeed {
        const char* title;
        const char* origin;
        const char* date;
        const char* body;
        bool hasSurvey;
    };

    // Keep the rows newest first: seedNotifications walks them backwards to store the oldest
    // first.
    constexpr std::array<NotificationSeed, 5> kNotifications = { {
        { "系统维护通知", "信息技术部", "2013-05-06 09:00",
            "本周六凌晨两点至六点进行系统维护，期间移动办公平台暂停服务。", false },
        { "五一假期安排", "行政部", "2013-04-25 14:30", "五月一日至三日放假，共三天。请各部门做好值班安排。", false },
        { "员工满意度调查", "人力资源部", "2013-04-20 10:00", "为了解大家对工作环境的意见，请抽出三分钟完成以下问卷。",
            true },
        { "通讯录更新提醒", "综合管理部", "2013-04-12 16:20", "公司通讯录已更新，请在通讯录页面刷新查看最新信息。",
            false },
        { "安全提示", "安全保卫部", "2013-04-02 08:45", "近期出现仿冒公司邮件的诈骗信息，请勿点击不明链接。", false },
    } };

    struct Surname {
        const char* text;
        const char* section;
    };

    // The declared size must match the number of rows. With fewer rows the rest would hold null
    // pointers, and seedDirectory builds a std::string from whichever row it draws.
    constexpr std::array<Surname, 48> kSurnames = { {
        { "王", "W" },
        { "李", "L" },
        { "张", "Z" },
        { "刘", "L" },
        { "陈", "C" },
        { "杨", "Y" },
        { "黄", "H" },
        { "赵", "Z" },
        { "吴", "W" },
        { "周", "Z" },
        { "徐", "X" },
        { "孙", "S" },
        { "马", "M" },
        { "朱", "Z" },
        { "胡", "H" },
        { "郭", "G" },
        { "何", "H" },
        { "高", "G" },
        { "林", "L" },
        { "罗", "L" },
        { "郑", "Z" },
        { "梁", "L" },
        { "谢", "X" },
        { "宋", "S" },
        { "唐", "T" },
        { "韩", "H" },
        { "冯", "F" },
        { "邓", "D" },
        { "曹", "C" },
        { "彭", "P" },
        { "田", "T" },
        { "董", "D" },
        { "袁", "Y" },
        { "潘", "P" },
        { "蒋", "J" },
        { "蔡", "C" },
        { "杜", "D" },
        { "叶", "Y" },
        { "魏", "W" },
        { "任", "R" },
        { "金", "J" },
        { "白", "B" },
        { "孟", "M" },
        { "秦", "Q" },
        { "欧阳", "O" },
        { "安", "A" },
        { "聂", "N" },
        { "卢", "L" },
    } };

    constexpr std::array<const char*, 40> kGivenParts = { {
        "伟",
        "芳",
        "娜",
        "敏",
        "静",
        "丽",
        "强",
        "磊",
        "军",
        "洋",
        "勇",
        "艳",
        "杰",
        "娟",
        "涛",
        "明",
        "超",
        "秀",
        "霞",
        "平",
        "刚",
        "桂",
        "英",
        "华",
        "建",
        "文",
        "辉",
        "玲",
        "鹏",
        "宇",
        "晨",
        "欣",
        "博",
        "雪",
        "琳",
        "浩",
        "婷",
        "俊",
        "慧",
        "志",
    } };

    constexpr std::array<const char*, 8> kDepartments = { {
        "总经理办公室",
        "信息技术部",
        "财务部",
        "人力资源部",
        "市场部",
        "研发中心",
        "客户服务中心",
        "行政部",
    } };

    // Used both to store a picture and to link to it. Even numbers end in .jpg and odd ones in
    // .png, which must agree with the encoder seedPictures picks by the same parity: 1 gives
    // news-1.png, 2 gives news-2.jpg.
    std::string newsPictureName(int index)
    {
        return "news-" + std::to_string(index) + (index % 2 == 0 ? ".jpg" : ".png");
    }

    // The topic's texts go into the markup unchanged, so they must not contain characters that
    // HTML treats specially. The month runs through 1 to 12 with the index: 11 gives 12, and 12
    // gives 1 again.
    std::string newsBody(const NewsTopic& topic, int index)
    {
        return "<p>" + std::string(topic.summary) + "。</p>" + "<p>本次活动由" + topic.publisher
            + "组织，全体员工积极参与。相关负责人表示，公司将继续推进信息化建设，" + "为员工提供更便捷的工作方式。</p>"
            + "<ul><li>时间：2013年" + std::to_string(1 + index % 12) + "月</li><li>地点：公司总部</li>"
            + "<li>联系人：" + topic.publisher + "</li></ul>" + "<p><b>详情</b>请关注后续报道。</p>";
    }

    // A small deterministic generator, so every fresh database holds the same demo directory.
    struct DemoRandom {
        std::uint32_t state;
        std::uint32_t next()
        {
            // A linear congruential step that relies on unsigned 32-bit arithmetic wrapping
            // around.
            state = state * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after short periods, and callers reduce the
            // result with a modulo, so the lowest eight are dropped. Results lie below 16,777,216.
            return state >> 8;
        }
    };

} // namespace

void DemoSeeder::seedIfNeeded(ServerStore& store)
{
    if (store.isSeeded())
        return;
    store.inTransaction([&] {
        seedCodes(store);
        seedPictures(store);
        seedNews(store);
        seedApplications(store);
        seedNotifications(store);
        seedDirectory(store);
        // Comes last, so a step that throws leaves before the mark is set.
        store.markSeeded();
    });
}

void DemoSeeder::seedCodes(ServerStore& store)
{
    // The first code is the one the server prints at start. All three are 20 characters long.
    store.addActivationCode(demoActivationCode, "维尔创演示公司");
    store.addActivationCode("DEMO0000000000000002", "维尔创演示公司");
    store.addActivationCode("TEST-CODE-0000000003", "测试公司");
}

void DemoSeeder::seedPictures(ServerStore& store)
{
    for (int index = 1; index <= kNewsCount; ++index) {
        auto name = newsPictureName(index);
        // The content type, the encoder and the extension from newsPictureName all follow this
        // parity and must change together.
        if (index % 2 == 0)
            store.putPicture(name, "image/jpeg", DemoPictures::jpeg(640, 360, static_cast<unsigned>(index)));
        else
            store.putPicture(name, "image/png", DemoPictures::png(640, 360, static_cast<unsigned>(index)));
    }
    for (size_t index = 0; index < kApplications.size(); ++index) {
        // Icons use seeds 100 to 108, first screenshots 150 to 158 and second ones 170 to 178. The
        // ranges overlap neither each other nor the news seeds 1 to 48, so a new offset should
        // keep clear of them.
        auto seed = static_cast<unsigned>(100 + index);
        store.putPicture(
            "app-" + std::to_string(index + 1) + "-icon.png", "image/png", DemoPictures::png(114, 114, seed));
        store.putPicture(
            "app-" + std::to_string(index + 1) + "-shot-1.jpg", "image/jpeg", DemoPictures::jpeg(320, 480, seed + 50));
        store.putPicture(
            "app-" + std::to_string(index + 1) + "-shot-2.png", "image/png", DemoPictures::png(320, 480, seed + 70));
    }
    store.putPicture("advert.png", "image/png", DemoPictures::png(325, 100, 7));
}

void DemoSeeder::seedNews(ServerStore& store)
{
    // Stored oldest first: the feed lists the newest first.
    for (int index = 1; index <= kNewsCount; ++index) {
        // Number 1 takes the second topic, and number 12 wraps round to the first.
        const auto& topic = kNewsTopics[static_cast<size_t>(index) % kNewsTopics.size()];
        NewsEntry entry;
        // The number keeps titles distinct, since topics repeat.
        entry.title = std::string(topic.title) + "（第" + std::to_string(index) + "期）";
        entry.summary = topic.summary;
        // Every seventh entry has no picture, as real feeds have.
        entry.photosPath = index % 7 == 0 ? "" : "/pictures/" + newsPictureName(index);
        // Only multiples of three above 30 are recommended: 33, 36, 39, 42, 45 and 48. Of these,
        // 42 is also a multiple of seven, so one recommended entry has no picture.
        entry.recommend = index > kNewsCount - 18 && index % 3 == 0 ? "Yes" : "No";
        entry.publisher = topic.publisher;
        char date[32];
        // Five entries in a row share a month: 1 to 5 fall in January, and 48 gives 47 / 5 = 9, so
        // October. The day stays within 1 to 28 and is therefore valid in every month.
        std::snprintf(date, sizeof date, "2013-%02d-%02d 09:30", 1 + (index - 1) / 5 % 12, 1 + index % 28);
        entry.date = date;
        entry.bodyHtml = newsBody(topic, index);
        store.addNews(entry);
    }
}

void DemoSeeder::seedApplications(ServerStore& store)
{
    for (size_t index = 0; index < kApplications.size(); ++index) {
        const auto& seed = kApplications[index];
        // Counts from 1 while the table counts from 0, the same shift seedPictures makes when it
        // names the icons and screenshots.
        auto number = std::to_string(index + 1);
        PlistDictionary application;
        application.set("name", seed.name);
        application.set("description", seed.description);
        application.set("icon", "/pictures/app-" + number + "-icon.png");
        application.set("screenShotUrls",
            PlistValue(PlistArray { PlistValue("/pictures/app-" + number + "-shot-1.jpg"),
                PlistValue("/pictures/app-" + number + "-shot-2.png") }));
        application.set("address", "/apps/" + number + "/install");
        // Kind 0 matches no branch, so the key stays out of the dictionary altogether. Kind 3
        // stores a string, not a boolean, even when the text reads "false".
        if (seed.forcedKind == 1)
            application.set("forced", true);
        else if (seed.forcedKind == 2)
            application.set("forced", false);
        else if (seed.forcedKind == 3)
            application.set("forced", seed.forcedText);
        // The dictionary is moved from here, so every key must be set before this line.
        store.addApplication({ seed.owner, seed.category, seed.focus, PlistValue(std::move(application)) });
    }
}

void DemoSeeder::seedNotifications(ServerStore& store)
{
    // In each inner list the question comes first and its choices follow; the last question has no
    // choices. The id is the one that the notification flagged with hasSurvey carries.
    store.addSurvey({ demoSurveyId, "员工满意度调查",
        { { "您对目前的工作环境是否满意？", "非常满意", "满意", "一般", "不满意" },
            { "您最希望公司改进哪个方面？", "办公设施", "培训机会", "薪酬福利", "沟通渠道" }, { "其他意见和建议" } } });
    // Stored oldest first: the list shows the newest first.
    for (auto seed = kNotifications.rbegin(); seed != kNotifications.rend(); ++seed)
        store.addNotification(
            { 0, seed->title, seed->origin, seed->date, seed->body, seed->hasSurvey ? demoSurveyId : "" });
}

void DemoSeeder::seedDirectory(ServerStore& store)
{
    // Every draw below advances this one sequence, so a changed start value, or a draw added or
    // removed, alters the people that follow.
    DemoRandom random { 20130501 };
    for (int index = 1; index <= directorySize; ++index) {
        const auto& surname = kSurnames[random.next() % kSurnames.size()];
        std::string name = surname.text;
        name += kGivenParts[random.next() % kGivenParts.size()];
        // About two names in three get a second given part, which may equal the first.
        if (random.next() % 3 != 0)
            name += kGivenParts[random.next() % kGivenParts.size()];
        char phone[16];
        // The text is 11 digits long: 13, a digit from 5 to 9, and eight digits padded with zeros.
        // It fits the buffer with its terminator.
        std::snprintf(
            phone, sizeof phone, "13%u%08u", 5 + random.next() % 5, static_cast<unsigned>(random.next() % 100000000u));
        char email[48];
        // The running number makes each address unique even where names repeat; four digits are
        // enough for directorySize.
        std::snprintf(email, sizeof email, "staff%04d@demo.veltrane.cn", index);
        store.addDirectoryPerson(
            { surname.section, name, phone, email, kDepartments[random.next() % kDepartments.size()] });
    }
}

} // namespace veltrane::devserver
